#include "integrations/web_browser.h"
#include "support/event_loop_ticks.h"
#include "support/http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLibraryInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineView>

using integrations::WebBrowser;

namespace {

// A self-signed certificate for 127.0.0.1, as an OLT's login page has.
const char* const selfSignedCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUUnOvJds2BsE8gMtjFBc/1pksQQwwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMDAzNDkzN1oYDzIxMjYxMTE2
MDM0OTM3WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAT6i0/grrkcWoZi8b0QQfHwIm7MIaxT0m8dt6zlYLKe02elg638pdwv
qjt8ZUdKGmgDFCyQJpWs5acDwdliNj4vo2QwYjAdBgNVHQ4EFgQUhKVfBiF/Ixn/
6ktnzHi0VHq+uQ4wHwYDVR0jBBgwFoAUhKVfBiF/Ixn/6ktnzHi0VHq+uQ4wDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IGUTgJJjHzGAH4wCNJz1WytKwr/vO1d2ZWyNjrCW/1dDAiEA+kBG1BEBxoI2ncmC
HpRO/Dg8tZL46IYyH6IJY2/Hve0=
-----END CERTIFICATE-----
)";
const char* const selfSignedKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQga1e3cQrxcpftX+La
hex9NtSrFtZuvTlxYYCyH2EpmC+hRANCAAT6i0/grrkcWoZi8b0QQfHwIm7MIaxT
0m8dt6zlYLKe02elg638pdwvqjt8ZUdKGmgDFCyQJpWs5acDwdliNj4v
-----END PRIVATE KEY-----
)";

QUrl urlOf(const support::LocalHttpServer& server, const QString& path) {
    return QUrl(server.baseUrl() + path);
}

// What the pages asked for; Chromium's own favicon requests aside.
QList<support::LocalHttpServer::Request> pageRequests(const support::LocalHttpServer& server) {
    QList<support::LocalHttpServer::Request> pages;
    for (const auto& request : server.requests())
        if (request.url.path() != QLatin1String("/favicon.ico"))
            pages.append(request);
    return pages;
}

// Form fields as the browser encoded them (application/x-www-form-urlencoded).
QHash<QString, QString> formFields(QByteArray encoded) {
    encoded.replace('+', ' ');
    QHash<QString, QString> fields;
    for (const QByteArray& pair : encoded.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        fields.insert(QUrl::fromPercentEncoding(pair.left(eq)),
                      QUrl::fromPercentEncoding(pair.mid(eq + 1)));
    }
    return fields;
}

} // namespace

class TestWebBrowser : public QObject {
    Q_OBJECT

private slots:
    void theViewIsCreatedOnFirstNavigation() {
        support::LocalHttpServer server;
        server.answer(QStringLiteral("/"), "<p>ready</p>");
        WebBrowser browser;
        QVERIFY(!browser.view());
        QCOMPARE(browser.bodyText(), QString());
        QVERIFY(!browser.fillFirstForm({{QStringLiteral("a"), QStringLiteral("b")}}));
        QVERIFY(!browser.waitWhileBodyLength(0));
        QVERIFY(!browser.view());

        QVERIFY(browser.navigateAndWait(urlOf(server, QStringLiteral("/"))));
        const auto* view = qobject_cast<QWebEngineView*>(browser.view());
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), &browser);
        QVERIFY(view->page()->profile()->isOffTheRecord());
        QCOMPARE(browser.notice(), QString());
        QVERIFY(!browser.isBusy());
        QCOMPARE(browser.url(), urlOf(server, QStringLiteral("/")));
        QCOMPARE(browser.bodyText(), QStringLiteral("ready"));
    }

    // A missing or broken engine module: the page counts as not loaded, the
    // browser says why where the page would be, and a working module later
    // (reinstalled while the client runs) shows pages again.
    void aMissingEngineIsToldAndThePageIsNotLoaded_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("told");
        const QString missing = m_dir.filePath(QStringLiteral("zelcrm-webengine.so"));
        QTest::addRow("missing") << missing
                                 << QStringLiteral("is not installed (looked for %1)").arg(missing);
        const QString text = m_dir.filePath(QStringLiteral("text.so"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a library\n");
        QTest::addRow("not a library") << text << text + QStringLiteral(" does not load: ");
        const QString platform = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                 QStringLiteral("/platforms/libqoffscreen.so");
        QTest::addRow("another Qt plugin")
            << platform << platform + QStringLiteral(" is not the web engine module");
    }

    void aMissingEngineIsToldAndThePageIsNotLoaded() {
        QFETCH(QString, module);
        QFETCH(QString, told);
        support::LocalHttpServer server;
        server.answer(QStringLiteral("/"), "<p>ready</p>");
        const QByteArray working = qgetenv("ZELCRM_WEBENGINE_MODULE");
        qputenv("ZELCRM_WEBENGINE_MODULE", module.toLocal8Bit());
        WebBrowser browser;
        QSignalSpy finished(&browser, &WebBrowser::loadFinished);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^zelcrm: a web page was asked "
                                                               "for but .*") +
                                                QRegularExpression::escape(told)));
        const bool loaded = browser.navigateAndWait(urlOf(server, QStringLiteral("/")));
        qputenv("ZELCRM_WEBENGINE_MODULE", working);
        QVERIFY(!loaded);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!browser.isBusy());
        QVERIFY(!browser.view());
        QCOMPARE(browser.url(), QUrl());
        QCOMPARE(browser.bodyText(), QString());
        QVERIFY(!browser.fillFirstForm({{QStringLiteral("User"), QStringLiteral("x")}}));
        QVERIFY2(browser.notice().startsWith(QStringLiteral(
                     "THE PAGE CANNOT BE SHOWN: THE WEB ENGINE OF THIS CLIENT IS MISSING")),
                 qPrintable(browser.notice()));
        QVERIFY2(browser.notice().contains(told), qPrintable(browser.notice()));
        QCOMPARE(pageRequests(server).size(), 0);

        QVERIFY(browser.navigateAndWait(urlOf(server, QStringLiteral("/"))));
        QCOMPARE(browser.notice(), QString());
        QCOMPARE(browser.bodyText(), QStringLiteral("ready"));
    }

    void bodyTextEndsLinesWithCrLf_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("text");
        QTest::addRow("paragraphs")
            << QByteArray("<p>a</p><p>b</p>") << QStringLiteral("a\r\n\r\nb");
        QTest::addRow("line break") << QByteArray("a<br>b<br>c") << QStringLiteral("a\r\nb\r\nc");
        QTest::addRow("preformatted")
            << QByteArray("<pre>a\nb\r\nc</pre>") << QStringLiteral("a\r\nb\r\nc");
        QTest::addRow("divisions and unicode")
            << QByteArray("<div>N\xc3\xbcrnberg</div><div>&lt;x&gt; &amp;</div>")
            << QStringLiteral("N\u00fcrnberg\r\n<x> &");
        QTest::addRow("empty body") << QByteArray("<body></body>") << QString();
    }

    void bodyTextEndsLinesWithCrLf() {
        QFETCH(QByteArray, html);
        QFETCH(QString, text);
        support::LocalHttpServer server;
        server.answer(QStringLiteral("/page"), html);
        WebBrowser browser;
        QVERIFY(browser.navigateAndWait(urlOf(server, QStringLiteral("/page"))));
        QCOMPARE(browser.bodyText(), text);
    }

    void theFirstFormIsFilledAndSubmitted_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addRow("get") << QByteArray("GET");
        QTest::addRow("post") << QByteArray("POST");
    }

    void theFirstFormIsFilledAndSubmitted() {
        QFETCH(QByteArray, method);
        support::LocalHttpServer server;
        // A second form must stay untouched; the submit button's name would
        // hide form.submit().
        server.answer(QStringLiteral("/search"),
                      "<form method='" + method +
                          "' action='/answer'>"
                          "<input name='UserName' value='old'><input type='password' name='pass'>"
                          "<input type='hidden' name='kind' value='ftth'>"
                          "<input type='submit' name='submit' value='Go'></form>"
                          "<form action='/other'><input name='UserName'></form>");
        server.answer(QStringLiteral("/answer"), "<p>found</p>");
        WebBrowser browser;
        QVERIFY(browser.navigateAndWait(urlOf(server, QStringLiteral("/search"))));

        const QString awkward =
            QStringLiteral("a&b=c \"q\" 'x'); alert(1); // \\ \u00fc\u20ac\u2028+%20");
        QVERIFY(browser.fillFirstForm({{QStringLiteral("UserName"), awkward},
                                       {QStringLiteral("pass"), QStringLiteral("p3xd@v827165")},
                                       {QStringLiteral("notInTheForm"), QStringLiteral("x")}}));
        QVERIFY(browser.submitFirstForm());
        QVERIFY(browser.waitUntilLoaded());
        QCOMPARE(browser.bodyText(), QStringLiteral("found"));
        QCOMPARE(browser.url().path(), QStringLiteral("/answer"));

        const auto requests = pageRequests(server);
        QCOMPARE(requests.size(), 2);
        const auto& sent = requests.last();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.url.path(), QStringLiteral("/answer"));
        const QByteArray encoded =
            method == "GET" ? sent.url.query(QUrl::FullyEncoded).toLatin1() : sent.body;
        const QHash<QString, QString> expected{
            {QStringLiteral("UserName"), awkward},
            {QStringLiteral("pass"), QStringLiteral("p3xd@v827165")},
            {QStringLiteral("kind"), QStringLiteral("ftth")}};
        QCOMPARE(formFields(encoded), expected);
    }

    void aPageWithoutAFormIsReported() {
        support::LocalHttpServer server;
        server.answer(QStringLiteral("/"), "<p>no form here</p>");
        WebBrowser browser;
        QVERIFY(browser.navigateAndWait(urlOf(server, QStringLiteral("/"))));
        QVERIFY(!browser.fillFirstForm({{QStringLiteral("telno"), QStringLiteral("26")}}));
        QVERIFY(!browser.submitFirstForm());
        QVERIFY(!browser.isBusy());
        QCOMPARE(pageRequests(server).size(), 1);
    }

    void theBodyLengthWaitEndsWhenThePageChanges() {
        support::LocalHttpServer server;
        server.answer(QStringLiteral("/"),
                      "<body>searching<script>setTimeout(function () {"
                      " document.body.innerText = 'line 1\\nline 2'; }, 300);</script></body>");
        WebBrowser browser;
        browser.setWaitLimitSeconds(5);
        QVERIFY(browser.navigateAndWait(urlOf(server, QStringLiteral("/"))));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(browser.waitWhileBodyLength(QStringLiteral("searching").size()));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(browser.bodyText(), QStringLiteral("line 1\r\nline 2"));
    }

    void theBodyLengthWaitEndsAtTheLimit() {
        support::LocalHttpServer server;
        server.answer(QStringLiteral("/"), "<p>a</p><p>b</p>");
        WebBrowser browser;
        browser.setWaitLimitSeconds(1);
        QVERIFY(browser.navigateAndWait(urlOf(server, QStringLiteral("/"))));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!browser.waitWhileBodyLength(6)); // "a\r\n\r\nb"
        QVERIFY(clock.elapsed() >= 900);
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    }

    void aSilentServerEndsTheWaitAtTheLimitWhileTheUiStaysLive() {
        support::LocalHttpServer server;
        server.setDelay(10000);
        WebBrowser browser;
        browser.setWaitLimitSeconds(1);
        const support::EventLoopTicks ticks;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!browser.navigateAndWait(urlOf(server, QStringLiteral("/"))));
        QVERIFY(clock.elapsed() >= 900);
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(ticks.count() > 10);
    }

    void aFailedLoadIsReported() {
        quint16 port;
        {
            support::LocalHttpServer gone;
            port = gone.port();
        }
        WebBrowser browser;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!browser.navigateAndWait(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
        QVERIFY(!browser.isBusy());
        QVERIFY(clock.elapsed() < 5000);
    }

    // The screens let the operator click again while a page loads.
    void aNavigationDuringAWaitEndsBothWaitsWithTheNewPage() {
        support::LocalHttpServer slow;
        slow.setDelay(4000);
        support::LocalHttpServer fast;
        fast.answer(QStringLiteral("/"), "<p>second</p>");
        WebBrowser browser;
        browser.setWaitLimitSeconds(10);
        bool innerLoaded = false;
        QTimer::singleShot(300, this, [&] {
            innerLoaded = browser.navigateAndWait(urlOf(fast, QStringLiteral("/")));
        });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(browser.navigateAndWait(urlOf(slow, QStringLiteral("/"))));
        QVERIFY(innerLoaded);
        QVERIFY2(clock.elapsed() < 3500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(browser.bodyText(), QStringLiteral("second"));
    }

    // A screen closed during its wait destroys its browser.
    void aBrowserDestroyedDuringItsWaitEndsTheWait() {
        support::LocalHttpServer slow;
        slow.setDelay(4000);
        QPointer<WebBrowser> browser = new WebBrowser;
        browser->setWaitLimitSeconds(10);
        QTimer::singleShot(300, browser, &QObject::deleteLater);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!browser->navigateAndWait(urlOf(slow, QStringLiteral("/"))));
        QVERIFY(!browser);
        QVERIFY(clock.elapsed() < 3500);
    }

    void certificateErrorsAreAcceptedOnlyForTheTrustedHost_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("trusted");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("the trusted address") << "https://10.20.0.7/"
                                             << "10.20.0.7" << true;
        QTest::addRow("another port, a path") << "https://10.20.0.7:8443/login.asp"
                                              << "10.20.0.7" << true;
        QTest::addRow("host names ignore case") << "https://OLT7.example/"
                                                << "olt7.Example" << true;
        QTest::addRow("blanks around the setting") << "https://10.20.0.7/"
                                                   << " 10.20.0.7 " << true;
        QTest::addRow("IPv6") << "https://[fe80::1]/"
                              << "[FE80::1]" << true;
        QTest::addRow("another address") << "https://10.20.0.8/"
                                         << "10.20.0.7" << false;
        QTest::addRow("a longer name") << "https://10.20.0.7.evil.example/"
                                       << "10.20.0.7" << false;
        QTest::addRow("address only in the query") << "https://evil.example/?h=10.20.0.7"
                                                   << "10.20.0.7" << false;
        QTest::addRow("nothing trusted") << "https://10.20.0.7/"
                                         << "" << false;
        QTest::addRow("nothing trusted, no host") << "file:///etc/passwd"
                                                  << "" << false;
    }

    void certificateErrorsAreAcceptedOnlyForTheTrustedHost() {
        QFETCH(QString, url);
        QFETCH(QString, trusted);
        QFETCH(bool, accepted);
        QCOMPARE(integrations::acceptCertificate(QUrl(url), trusted), accepted);
    }

    void aSelfSignedPageLoadsOnlyWhenItsHostIsTrusted_data() {
        QTest::addColumn<QString>("trusted");
        QTest::addColumn<bool>("loads");
        QTest::addRow("not trusted") << QString() << false;
        QTest::addRow("another host trusted") << QStringLiteral("10.20.0.7") << false;
        QTest::addRow("trusted") << QStringLiteral("127.0.0.1") << true;
    }

    void aSelfSignedPageLoadsOnlyWhenItsHostIsTrusted() {
        QFETCH(QString, trusted);
        QFETCH(bool, loads);
        QHttpServer olt;
        int served = 0;
        olt.route(QStringLiteral("/"), [&served] {
            ++served;
            return QHttpServerResponse(QByteArray("text/html"), QByteArray("<p>OLT login</p>"));
        });
        olt.sslSetup(QSslCertificate(QByteArray(selfSignedCertificate)),
                     QSslKey(QByteArray(selfSignedKey), QSsl::Ec));
        const quint16 port = olt.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);

        WebBrowser browser;
        browser.setWaitLimitSeconds(10);
        browser.setTrustedSelfSignedHost(trusted);
        const bool loaded =
            browser.navigateAndWait(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port)));
        QCOMPARE(loaded, loads);
        QCOMPARE(served, loads ? 1 : 0);
        if (loads)
            QCOMPARE(browser.bodyText(), QStringLiteral("OLT login"));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestWebBrowser)
#include "tst_web_browser.moc"
