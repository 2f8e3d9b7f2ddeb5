// Linked into the test programs of the packages that use the application's settings store.
//
// A test program runs its cases in one process, in any order, and every application a case builds
// in that process reads and writes the same settings store. Before each case the store starts over
// empty, with no file behind it, so that a case finds what it would find in a process of its own:
// never the tool, the toolbar place or the choice an earlier case left.
#include <gtest/gtest.h>

#include <QuorlinCore/Defaults/UserDefaults.h>

namespace {

class FreshSettings : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { UserDefaults::startStandardDomainsOver(); }
};

// Registered while the program starts, before main() hands the cases to GoogleTest.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return true;
}();

} // namespace
