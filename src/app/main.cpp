#include "app/Pellow1.h"

int main(int argc, char **argv)
{
    Pellow1 app(argc, argv);
    return app.run();
}
