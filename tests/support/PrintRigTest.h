#pragma once

#include "PrintCapture.h"
#include "platform/print/Spooler.h"

#include <gtest/gtest.h>

// Skips the rest of a test when the CUPS test rig is not running, saying so.
#define SKIP_WITHOUT_PRINT_RIG()                                                                   \
    if (!PrintCapture::available())                                                                \
    GTEST_SKIP() << PrintCapture::rigMissingText().toStdString()

// The base of tests that print through the CUPS test rig, on top of the
// fixture they need: without the rig every test is skipped before that
// fixture is set up; with it each starts with no printer chosen for the
// process, then sets up its own part in SetUpOnRig.
template <typename Base = ::testing::Test> class PrintRigTest : public Base
{
protected:
    void SetUp() final
    {
        SKIP_WITHOUT_PRINT_RIG();
        Base::SetUp();
        Spooler::setCurrentPrinter(QString());
        SetUpOnRig();
    }
    virtual void SetUpOnRig() {}
};
