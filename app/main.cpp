#include <QuorlinApp/App/QuorlinApp.h>

#include <csignal>

int main(int argc, char** argv)
{
    // The log goes to whatever started us: a closed terminal or pipe (the reader of a relaunched
    // instance's parent is gone) must fail the write, not end the application.
    std::signal(SIGPIPE, SIG_IGN);
    QuorlinApp app(argc, argv);
    return app.run();
}
