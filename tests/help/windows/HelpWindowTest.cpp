/*
 * Drives the help window against the help documents served by the simulator, and checks what it
 * shows, what it hands to the desktop browser and what it fetches. SetUp stores a three-entry
 * HELP.URL list before any window exists. open() starts the fixture, installs the recording
 * browser as the launcher, and then creates and shows the window. Tests click the link labels or
 * icons and compare the text browser's content, the addresses recorded by the browser and the
 * simulator's request log.
 */
#include "NamedChild.h"
#include "RecordingBrowser.h"
#include "TransportFixture.h"
#include "help/windows/HelpBrowser.h"
#include "help/windows/TfHelp.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/ErrorBox.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

// The help window on the simulator's help documents.
class HelpWindow : public TransportTest
{
protected:
    // Every %1 takes the simulator's base address. The third entry has no bar, so its caption
    // stands in as its address and it has no web address to open.
    void SetUp() override
    {
        TransportTest::SetUp();
        setConfig(QStringLiteral("HELP.URL"), QString(),
                  QStringLiteral("1=Ordering guide|%1/help/ordering.html\r\n"
                                 "2=Specimen handling (PDF)|%1/help/specimen-handling.pdf\r\n"
                                 "3=Guide")
                      .arg(sim.baseUrl()));
    }

    // The launcher is installed before the window is created, so every address the window hands
    // off lands in browser.opened.
    void open()
    {
        start();
        dm->setBrowserLauncher(&browser);
        window = std::make_unique<TfHelp>(*dm);
        window->FormCreate();
        window->show();
    }

    void click(const char* name)
    {
        QTest::mouseClick(named<QLabel>(window.get(), name), Qt::LeftButton);
    }
    QString shownText() const { return window->browser()->toPlainText(); }
    // The help documents fetched, and whether any came with credentials.
    QStringList helpRequests(bool* withCredentials)
    {
        QStringList paths;
        *withCredentials = false;
        // Only paths under /help/ count, so other traffic the simulator logged is ignored. The
        // flag is ORed, so one request with credentials sets it.
        for (const QJsonValue& v : sim.requests()) {
            const QJsonObject r = v.toObject();
            if (!r.value(QStringLiteral("path")).toString().startsWith(QStringLiteral("/help/")))
                continue;
            paths << r.value(QStringLiteral("path")).toString();
            *withCredentials =
                *withCredentials || r.value(QStringLiteral("hadCredentials")).toBool();
        }
        return paths;
    }

    // Its opens flag is cleared before open() to act as a workstation where no browser starts.
    RecordingBrowser browser;
    UseWindowPrompts windowPrompts{prompts};
    // Empty until open(). The fixture owns the window, so it is destroyed with the test.
    std::unique_ptr<TfHelp> window;
};

// Labels sit at x 50, every 40 pixels from a top of 20. Each icon is 40 by 40 at x 10, 10 pixels
// above its label; for example, lb2 at top 60 has its icon at (10, 50).
TEST_F(HelpWindow, LinksStandWhereTheListPutsThem)
{
    open();
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(named<QLabel>(window.get(), "Label1")->text(), QStringLiteral("Help Documents"));
    EXPECT_EQ(named<QWidget>(window.get(), "Panel1")->width(), 201);
    const struct
    {
        const char* label;
        const char* icon;
        const char* caption;
        int top;
    } links[] = {
        {"lb1", "i1", "Ordering guide", 20},
        {"lb2", "i2", "Specimen handling (PDF)", 60},
        {"lb3", "i3", "Guide", 100},
    };
    for (const auto& l : links) {
        const QLabel* label = named<QLabel>(window.get(), l.label);
        EXPECT_EQ(label->text(), QString::fromLatin1(l.caption));
        EXPECT_EQ(label->pos(), QPoint(50, l.top));
        EXPECT_EQ(named<QLabel>(window.get(), l.icon)->geometry(), QRect(10, l.top - 10, 40, 40));
    }
    EXPECT_FALSE(named<QLabel>(window.get(), "icon")->isVisible());
}

TEST_F(HelpWindow, APageShowsWithItsPictureAndNoCredentials)
{
    open();
    // The request log is cleared after start, so only the click's fetches are compared below.
    sim.reset();
    click("lb1");
    EXPECT_TRUE(shownText().contains(QStringLiteral("Ordering guide")));
    const QVariant picture = window->browser()->document()->resource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("images/tubes.png")));
    ASSERT_TRUE(picture.canConvert<QImage>());
    EXPECT_EQ(picture.value<QImage>().size(), QSize(240, 120));
    // Set to true first, so the later EXPECT_FALSE shows that the helper reset it.
    bool withCredentials = true;
    EXPECT_EQ(helpRequests(&withCredentials),
              (QStringList{QStringLiteral("/help/ordering.html"),
                           QStringLiteral("/help/images/tubes.png")}));
    EXPECT_FALSE(withCredentials);
    EXPECT_TRUE(browser.opened.isEmpty());

    // a link of the page to a PDF goes to the desktop's browser
    Q_EMIT window->browser()->anchorClicked(QUrl(QStringLiteral("specimen-handling.pdf")));
    // The page's relative link is resolved against the page's own address under /help/.
    EXPECT_EQ(browser.opened,
              QStringList{sim.baseUrl() + QStringLiteral("/help/specimen-handling.pdf")});
    EXPECT_TRUE(shownText().contains(QStringLiteral("Ordering guide")))
        << "the page stays while the browser shows the document";
}

TEST_F(HelpWindow, APdfGoesToTheDesktopsBrowser)
{
    open();
    QTest::mouseClick(named<QLabel>(window.get(), "i2"), Qt::LeftButton);
    EXPECT_EQ(browser.opened,
              QStringList{sim.baseUrl() + QStringLiteral("/help/specimen-handling.pdf")});
    EXPECT_TRUE(shownText().contains(QStringLiteral("desktop's browser")));
}

TEST_F(HelpWindow, APdfNoBrowserOpensIsShownInTheWindow)
{
    browser.opens = false; // a workstation without a desktop browser
    open();
    QTest::mouseClick(named<QLabel>(window.get(), "i2"), Qt::LeftButton);
    EXPECT_TRUE(shownText().contains(QStringLiteral("shown here"))) << shownText().toStdString();
    const QVariant page = window->browser()->document()->resource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("pdf-page-1.png")));
    ASSERT_TRUE(page.canConvert<QImage>());
    const QImage drawn = page.value<QImage>();
    EXPECT_GT(drawn.width(), 300);
    // the page carries its text: not every pixel is the paper's white
    bool ink = false;
    // Every second pixel in both directions is tested, stopping at the first one darker than
    // mid-grey.
    for (int y = 0; y < drawn.height() && !ink; y += 2)
        for (int x = 0; x < drawn.width() && !ink; x += 2)
            ink = qGray(drawn.pixel(x, y)) < 128;
    EXPECT_TRUE(ink);
}

TEST_F(HelpWindow, DocumentsAtPlainHttpAddressesLoadWithoutCredentials)
{
    // a help site without TLS: the help client carries nothing to guard
    LabsimProcess plain{LabsimProcess::Options{false, QStringLiteral("good"), true}};
    // The list now points only at the second simulator's plain address.
    setConfig(QStringLiteral("HELP.URL"), QString(),
              QStringLiteral("1=Ordering guide|%1/help/ordering.html").arg(plain.baseUrl()));
    open();
    click("lb1");
    EXPECT_TRUE(shownText().contains(QStringLiteral("Ordering guide")))
        << shownText().toStdString();
    bool withCredentials = true;
    QStringList paths;
    // The flag is ANDed over every request, starting from true, so one request without credentials
    // clears it. An empty log would leave it true.
    for (const QJsonValue& v : plain.requests()) {
        const QJsonObject r = v.toObject();
        paths << r.value(QStringLiteral("path")).toString();
        withCredentials = withCredentials && r.value(QStringLiteral("hadCredentials")).toBool();
    }
    EXPECT_TRUE(paths.contains(QStringLiteral("/help/ordering.html")))
        << paths.join(u' ').toStdString();
    EXPECT_FALSE(withCredentials);

    // the web service's own client still refuses such an address
    HttpClient service;
    // The service client gets the web service's settings and is asked for the very address the
    // help window just loaded.
    service.setSettings(dm->web2.settings());
    const HttpResult refused = service.get(plain.baseUrl() + QStringLiteral("/help/ordering.html"));
    EXPECT_TRUE(refused.refused);
}

TEST_F(HelpWindow, AnEntryWithoutAWebAddressOpensNothing)
{
    open();
    sim.reset();
    click("lb3");
    EXPECT_TRUE(shownText().contains(QStringLiteral("no web address: Guide")));
    EXPECT_TRUE(browser.opened.isEmpty());
    bool withCredentials = false;
    EXPECT_TRUE(helpRequests(&withCredentials).isEmpty());
}

TEST_F(HelpWindow, AMissingDocumentSaysSo)
{
    // Set before open(), so the window's first list already points at a path the simulator answers
    // with 404.
    setConfig(QStringLiteral("HELP.URL"), QString(),
              QStringLiteral("1=Gone|%1/help/gone.html").arg(sim.baseUrl()));
    open();
    click("lb1");
    EXPECT_TRUE(shownText().contains(QStringLiteral("could not be loaded")));
    EXPECT_TRUE(shownText().contains(QStringLiteral("404")));
}

TEST_F(HelpWindow, NoListShowsOnlyTheCloseButtonUntilOneArrives)
{
    setConfig(QStringLiteral("HELP.URL"), QString(), QString());
    open();
    EXPECT_TRUE(window->entries().isEmpty());
    EXPECT_TRUE(window->findChildren<QLabel*>(QStringLiteral("lb1")).isEmpty());
    EXPECT_TRUE(named<QPushButton>(window.get(), "btClose")->isVisible());

    // the laboratory's configuration brings a list: the next showing has it
    window->hide();
    // Added while the window is hidden. The label appearing after show() shows that the list is
    // read again on showing, not only in FormCreate.
    dm->config().AddConfig(
        QStringLiteral("HELP.URL"), QString(),
        QStringLiteral("1=Ordering guide|%1/help/ordering.html").arg(sim.baseUrl()));
    window->show();
    EXPECT_EQ(named<QLabel>(window.get(), "lb1")->text(), QStringLiteral("Ordering guide"));
    QTest::mouseClick(named<QPushButton>(window.get(), "btClose"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(HelpWindow, DocumentsComeThroughTheProxy)
{
    const QString host = qEnvironmentVariable("PROXY_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "no proxy in this rig (scripts/test.d/25-proxy.sh)";
    open();
    // Saved after the window is open, so the click that follows must pick up proxy settings
    // changed at run time.
    dm->SaveProxySettings({true, host, ProxySettings::portFrom(qEnvironmentVariable("PROXY_PORT")),
                           qEnvironmentVariable("PROXY_USER"), qEnvironmentVariable("PROXY_PASS"),
                           false});
    click("lb1");
    EXPECT_TRUE(shownText().contains(QStringLiteral("Ordering guide")));
    QFile log(qEnvironmentVariable("PROXY_LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // A CONNECT to the simulator's local port in the proxy log shows the fetch was tunnelled
    // through the proxy.
    EXPECT_TRUE(
        log.readAll().contains(QStringLiteral("CONNECT 127.0.0.1:%1").arg(sim.port()).toUtf8()));
}
