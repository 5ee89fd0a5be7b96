/*
 * IsWebAddress accepts only absolute http or https addresses that name a host, ignoring
 * surrounding spaces and the letter case of the address. Relative paths, scheme-relative
 * addresses, other schemes, an empty host and drive paths are rejected.
 */
#include "platform/net/WebAddress.h"

#include <gtest/gtest.h>

TEST(WebAddress, OnlyAbsoluteHttpAndHttpsAddressesWithAHost)
{
    const struct
    {
        const char* address;
        bool web;
    } cases[] = {
        {"https://lab.example/help/guide.html", true},
        {"http://lab.example:8080/x?y=1", true},
        {"  HTTPS://LAB.EXAMPLE/  ", true},
        {"Guide", false},
        {"help/guide.html", false},
        {"//lab.example/guide", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:lab@example.com", false},
        {"https://", false},
        {"C:\\setup.exe", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(QString::fromLatin1(c.address)), c.web) << c.address;
}
