#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>
#include <functional>
#include <memory>

class QWidget;

namespace integrations {

// What the browser control needs of a web engine. Chromium lives in a module
// of its own (zelcrm-webengine), loaded the first time a page is asked for,
// so the client starts without it. This header is all the client and the
// module share: no meta-object code, plain callbacks instead of signals, so
// neither side needs symbols of the other.
struct PageEngineHooks {
    std::function<void()> loadStarted;
    std::function<void(bool ok)> loadFinished;
    // Whether a page of this address may be shown despite its certificate
    // error; asked when the error comes.
    std::function<bool(const QUrl& url)> acceptCertificateError;
};

class PageEngine {
public:
    virtual ~PageEngine() = default;

    // The view showing the page: a child of the widget the engine was made for.
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    virtual bool isLoading() const = 0;
    // Runs the script in a world of its own, apart from the page's scripts.
    // `done` gets the result when it comes, which may be after the caller
    // stopped waiting for it, or an invalid value when the engine goes first.
    virtual void runIsolatedScript(const QString& script,
                                   std::function<void(const QVariant&)> done) = 0;
};

class PageEngineFactory {
public:
    virtual ~PageEngineFactory() = default;
    // An engine whose view is a child of `parent`. Hooks are never called
    // after the engine is destroyed.
    virtual std::unique_ptr<PageEngine> create(QWidget* parent, PageEngineHooks hooks) = 0;
};

} // namespace integrations

#define ZEL_PAGE_ENGINE_FACTORY_IID "zelcrm.integrations.PageEngineFactory/1"
Q_DECLARE_INTERFACE(integrations::PageEngineFactory, ZEL_PAGE_ENGINE_FACTORY_IID)
