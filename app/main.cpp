#include <QuorlinApp/App/QuorlinApp.h>

int main(int argc, char** argv)
{
    QuorlinApp app(argc, argv);
    return app.run();
}
