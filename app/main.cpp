#include <QuorlinApp/App/ExitDeadline.h>
#include <QuorlinApp/App/QuorlinApp.h>

#include <csignal>
#include <cstdlib>

#include <malloc.h>

int main(int argc, char** argv)
{
    // The log goes to whatever started us: a closed terminal or pipe (the reader of a relaunched
    // instance's parent is gone) must fail the write, not end the application.
    std::signal(SIGPIPE, SIG_IGN);
    // Worker threads (thumbnails, capture, encoders, the audio server's loop) share two allocator
    // arenas instead of one each: an arena keeps the pages of its largest past use, and a tray
    // application at rest should not hold one such reserve per thread that ever ran.
    mallopt(M_ARENA_MAX, 2);
    // Registered before any static object of the program is made, so it runs once they are all
    // gone: from there on (a sanitizer's leak check at exit) the exit may take what it needs.
    std::atexit(ExitDeadline::disarm);
    QuorlinApp app(argc, argv);
    return app.run();
}
