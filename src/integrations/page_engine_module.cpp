/*
 * Finds the web engine plugin and loads it, remembering the outcome per path.
 * pageEngineModulePaths lists the candidates; loadPageEngineModule takes the first that exists,
 * loads it once through QPluginLoader and caches the factory or the error text for later calls.
 * The loader is dropped without unload, so the library stays loaded.
 */
#include "integrations/page_engine_module.h"

#include "integrations/page_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>

namespace integrations {

namespace {

const char* const kModuleFile = "zelcrm-webengine.so";

// Tells apart a library that does not load, with Qt's reason, from one whose root object does not
// implement this factory interface.
PageEngineModule load(const QString& path) {
    // A name without a folder would be looked for along the library path.
    QPluginLoader loader(QFileInfo(path).absoluteFilePath());
    QObject* root = loader.instance();
    if (!root)
        return {nullptr, QStringLiteral("the web engine module %1 does not load: %2")
                             .arg(QDir::toNativeSeparators(path), loader.errorString())};
    auto* factory = qobject_cast<PageEngineFactory*>(root);
    if (!factory)
        return {nullptr, QStringLiteral("%1 is not the web engine module of this version of "
                                        "the client")
                             .arg(QDir::toNativeSeparators(path))};
    return {factory, {}};
}

} // namespace

QStringList pageEngineModulePaths() {
    // When set, only this path is looked at, and the not-installed message then names only it.
    const QString named = qEnvironmentVariable("ZELCRM_WEBENGINE_MODULE");
    if (!named.isEmpty())
        return {named};
    const QDir programs(QCoreApplication::applicationDirPath());
    const QString file = QString::fromLatin1(kModuleFile);
    return {programs.filePath(file), QDir::cleanPath(programs.filePath(
                                         QStringLiteral(ZEL_WEBENGINE_DIR_FROM_BIN "/") + file))};
}

PageEngineModule loadPageEngineModule() {
    // A failure is cached too, so a broken module is not retried; existence is checked each call,
    // so a module installed later is still found.
    static QHash<QString, PageEngineModule> tried;
    const QStringList paths = pageEngineModulePaths();
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path))
            continue;
        auto known = tried.constFind(path);
        if (known == tried.cend())
            known = tried.insert(path, load(path));
        return *known;
    }
    return {nullptr, QStringLiteral("the web engine module %1 is not installed (looked for %2)")
                         .arg(QString::fromLatin1(kModuleFile),
                              QDir::toNativeSeparators(paths.join(QStringLiteral(", "))))};
}

} // namespace integrations
