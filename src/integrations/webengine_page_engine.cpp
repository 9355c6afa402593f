// The zelcrm-webengine module: the browser control's pages through Qt
// WebEngine (Chromium). The only code of the product that links it; the
// client loads it with the first page it is asked for.
#include "integrations/page_engine.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWebEngineCertificateError>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

// Qt WebEngine's own start-up step, which a program that links the engine
// runs as its QApplication is made: an OpenGL context that every view shares
// (Qt::AA_ShareOpenGLContexts). Loaded later, the engine only warns, and its
// first view crashes on the missing context; asking for the context in main()
// instead would load OpenGL with every start. Qt's late
// QtWebEngineQuick::initialize() calls the same function, with a warning
// and the Quick module besides.
namespace QtWebEngineCore {
void initialize();
}

namespace {

using integrations::PageEngine;
using integrations::PageEngineHooks;

// Chromium refuses a page with a certificate error unless the page accepts
// it; the browser decides, when the error comes (it may trust a host only
// after the page exists).
QMetaObject::Connection guardCertificates(QWebEnginePage* page,
                                          std::function<bool(const QUrl&)> accept) {
    return QObject::connect(page, &QWebEnginePage::certificateError, page,
                            [accept = std::move(accept)](QWebEngineCertificateError error) {
                                if (accept && accept(error.url()))
                                    error.acceptCertificate();
                                else
                                    error.rejectCertificate();
                            });
}

class WebEnginePageEngine final : public PageEngine {
public:
    WebEnginePageEngine(QWidget* parent, PageEngineHooks hooks)
        // Off the record: cookies, cache and history stay in memory, so the
        // client keeps no files of its own.
        : m_profile(new QWebEngineProfile)
        , m_view(new QWebEngineView(parent)) {
        auto* page = new QWebEnginePage(m_profile, m_view);
        m_view->setPage(page);
        // No Back, Forward or Reload: going back to a page that changed a
        // device must never be a click away.
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        m_hooked << guardCertificates(page, std::move(hooks.acceptCertificateError));
        if (hooks.loadStarted)
            m_hooked << QObject::connect(page, &QWebEnginePage::loadStarted, page,
                                         std::move(hooks.loadStarted));
        if (hooks.loadFinished)
            m_hooked << QObject::connect(page, &QWebEnginePage::loadFinished, page,
                                         std::move(hooks.loadFinished));
    }

    ~WebEnginePageEngine() override {
        // No hook may run while the page goes (its owner may be going too),
        // and the page must go before the profile it uses.
        for (const auto& connection : std::as_const(m_hooked))
            QObject::disconnect(connection);
        delete m_view;
        delete m_profile;
    }

    QWidget* widget() override { return m_view; }
    void load(const QUrl& url) override { m_view->load(url); }
    QUrl url() const override { return m_view->url(); }
    bool isLoading() const override { return m_view->page()->isLoading(); }

    void runIsolatedScript(const QString& script,
                           std::function<void(const QVariant&)> done) override {
        m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                      [done = std::move(done)](const QVariant& value) {
                                          if (done)
                                              done(value);
                                      });
    }

private:
    QWebEngineProfile* m_profile;
    QPointer<QWebEngineView> m_view;
    QList<QMetaObject::Connection> m_hooked;
};

} // namespace

class WebEnginePageEngineFactory : public QObject, public integrations::PageEngineFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEL_PAGE_ENGINE_FACTORY_IID)
    Q_INTERFACES(integrations::PageEngineFactory)
public:
    std::unique_ptr<PageEngine> create(QWidget* parent, PageEngineHooks hooks) override {
        if (!m_started) {
            QtWebEngineCore::initialize();
            m_started = true;
        }
        return std::make_unique<WebEnginePageEngine>(parent, std::move(hooks));
    }

private:
    bool m_started = false;
};

#include "webengine_page_engine.moc"
