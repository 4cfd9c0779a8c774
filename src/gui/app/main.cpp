#include "gui/app/Pellow1.h"
#include "gui/maps/MapPage.h"

int main(int argc, char **argv)
{
    // The map window's web view shares its drawing context with the rest of the program.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The map page's own URL scheme is known to the web engine only when registered before the application object.
    MapPage::registerScheme();
    Pellow1 app(argc, argv);
    return app.run();
}
