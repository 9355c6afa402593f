#include "integrations/web_browser.h"

#include "integrations/page_engine.h"
#include "integrations/page_engine_module.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace integrations {

namespace {

QString withCrLf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace

bool acceptCertificate(const QUrl& url, const QString& trustedHost) {
    QUrl trusted;
    trusted.setHost(trustedHost.trimmed()); // the same normal form as url.host()
    return !trusted.host().isEmpty() && url.host() == trusted.host();
}

WebBrowser::WebBrowser(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

WebBrowser::~WebBrowser() {
    // The engine's view is a child of this widget; the engine takes it down
    // while this browser, which its hooks call, is still whole.
    m_engine.reset();
}

QWidget* WebBrowser::view() const {
    return m_engine ? m_engine->widget() : nullptr;
}

QString WebBrowser::notice() const {
    return m_notice ? m_notice->text() : QString();
}

PageEngine* WebBrowser::ensureEngine() {
    if (m_engine)
        return m_engine.get();
    const PageEngineModule module = loadPageEngineModule();
    if (!module.factory) {
        qWarning("zelcrm: a web page was asked for but %s", qPrintable(module.error));
        showNotice(QStringLiteral("THE PAGE CANNOT BE SHOWN: THE WEB ENGINE OF THIS CLIENT IS "
                                  "MISSING OR BROKEN.\n%1.\nAsk your administrator to "
                                  "reinstall the client.")
                       .arg(module.error));
        return nullptr;
    }
    PageEngineHooks hooks;
    hooks.loadStarted = [this] { onLoadStarted(); };
    hooks.loadFinished = [this](bool ok) { onLoadFinished(ok); };
    // Read when the error comes: a screen sets the trusted host from the
    // site it shows, after the engine may already exist.
    hooks.acceptCertificateError = [this](const QUrl& url) {
        return acceptCertificate(url, m_trustedHost);
    };
    m_engine = module.factory->create(this, std::move(hooks));
    showNotice({});
    layout()->addWidget(m_engine->widget());
    return m_engine.get();
}

// Shown where the page would be, as plain text; an empty text removes it.
void WebBrowser::showNotice(const QString& text) {
    if (text.isEmpty()) {
        delete m_notice;
        m_notice = nullptr;
        return;
    }
    if (!m_notice) {
        m_notice = new QLabel(this);
        m_notice->setTextFormat(Qt::PlainText);
        m_notice->setWordWrap(true);
        m_notice->setAlignment(Qt::AlignCenter);
        layout()->addWidget(m_notice);
    }
    m_notice->setText(text);
}

void WebBrowser::onLoadStarted() {
    m_busy = true;
}

void WebBrowser::onLoadFinished(bool ok) {
    ++m_loadsFinished;
    // Should a load end while a newer one is already under way (a second
    // click during a wait), the browser stays busy until the newer one is done.
    if (m_engine && m_engine->isLoading())
        return;
    m_busy = false;
    m_lastLoadOk = ok;
    emit loadFinished(ok);
}

void WebBrowser::navigate(const QUrl& url) {
    m_lastLoadOk = false;
    if (!ensureEngine()) {
        // Told as a load that failed, a moment later, as a real one would be.
        m_busy = false;
        QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
        return;
    }
    m_busy = true;
    m_engine->load(url);
}

bool WebBrowser::waitUntilLoaded() {
    QPointer<WebBrowser> alive(this);
    const QDeadlineTimer deadline(waitLimitMs());
    while (m_busy && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &WebBrowser::loadFinished, &loop, &QEventLoop::quit);
        // The screen may close (and destroy this browser) during the wait.
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        limit.start(int(deadline.remainingTime()));
        loop.exec();
        if (!alive)
            return false;
    }
    return !m_busy && m_lastLoadOk;
}

bool WebBrowser::navigateAndWait(const QUrl& url) {
    navigate(url);
    return waitUntilLoaded();
}

QUrl WebBrowser::url() const {
    return m_engine ? m_engine->url() : QUrl();
}

QVariant WebBrowser::runScript(const QString& script, int limitMs) {
    if (!m_engine)
        return {};
    // The result may come after the limit, when this frame is gone: the
    // callback only touches what it shares.
    struct Outcome {
        bool done = false;
        QVariant value;
        QPointer<QEventLoop> loop;
    };
    auto outcome = std::make_shared<Outcome>();
    QPointer<WebBrowser> alive(this);
    QEventLoop loop;
    outcome->loop = &loop;
    m_engine->runIsolatedScript(script, [outcome](const QVariant& value) {
        outcome->done = true;
        outcome->value = value;
        if (outcome->loop)
            outcome->loop->quit();
    });
    if (!outcome->done) {
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        limit.start(limitMs);
        loop.exec();
    }
    if (!alive || !outcome->done)
        return {};
    return outcome->value;
}

void WebBrowser::pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WebBrowser::fillFirstForm(const QHash<QString, QString>& fields) {
    QJsonObject values;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        values.insert(it.key(), it.value());
    // The values travel as one JSON object literal, never spliced into the
    // script text, so a quote or a backslash in them stays data.
    const QString script =
        QStringLiteral("(function (values) {"
                       "  const form = document.forms[0];"
                       "  if (!form) return false;"
                       "  for (const name of Object.keys(values)) {"
                       "    const field = form.elements.namedItem(name);"
                       "    if (field) field.value = values[name];"
                       "  }"
                       "  return true;"
                       "})(%1)")
            .arg(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
    return runScript(script, waitLimitMs()).toBool();
}

bool WebBrowser::submitFirstForm() {
    // The prototype's submit, because a field named "submit" hides form.submit.
    const QString script = QStringLiteral("(function () {"
                                          "  const form = document.forms[0];"
                                          "  if (!form) return false;"
                                          "  HTMLFormElement.prototype.submit.call(form);"
                                          "  return true;"
                                          "})()");
    const int finishedBefore = m_loadsFinished;
    QPointer<WebBrowser> alive(this);
    if (!runScript(script, waitLimitMs()).toBool() || !alive)
        return false;
    // The answer's navigation starts a moment later; until it is done the
    // browser counts as busy, so the caller's wait covers it.
    if (m_loadsFinished == finishedBefore) {
        m_busy = true;
        m_lastLoadOk = false;
    }
    return true;
}

QString WebBrowser::bodyText() {
    const QVariant text =
        runScript(QStringLiteral("document.body ? document.body.innerText : ''"), waitLimitMs());
    return withCrLf(text.toString());
}

bool WebBrowser::waitWhileBodyLength(int length) {
    if (!m_engine)
        return false;
    QPointer<WebBrowser> alive(this);
    const QDeadlineTimer deadline(waitLimitMs());
    const QString script = QStringLiteral("document.body ? document.body.innerText : ''");
    while (!deadline.hasExpired()) {
        const QVariant text = runScript(script, int(deadline.remainingTime()));
        if (!alive)
            return false;
        // No answer from the page is no change: keep waiting.
        if (text.isValid() && withCrLf(text.toString()).size() != length)
            return true;
        pause(int(qMin<qint64>(100, deadline.remainingTime())));
        if (!alive)
            return false;
    }
    return false;
}

} // namespace integrations
