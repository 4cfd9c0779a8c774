#include "app/Pellow1.h"

int main(int argc, char **argv)
{
    // The map window's web view shares its drawing context with the rest of the program.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    Pellow1 app(argc, argv);
    return app.run();
}
