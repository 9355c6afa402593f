#pragma once

#include <QString>
#include <QStringList>

namespace integrations {

class PageEngineFactory;

// The web engine module as found: its factory, or why there is none (a text
// for the operator and the log).
struct PageEngineModule {
    PageEngineFactory* factory = nullptr;
    QString error;
};

// Where the module is looked for, in this order: the file named by
// ZELCRM_WEBENGINE_MODULE when that is set (and only there); else beside the
// program (the build tree), then in the installation's library folder.
QStringList pageEngineModulePaths();

// Loads the module from the first of those paths that exists. Each path is
// tried once for the life of the process and the module stays loaded: views
// it made may outlive any one browser.
PageEngineModule loadPageEngineModule();

} // namespace integrations
