// Every case of this program starts in the language of the process's environment (English). A
// case that reads its texts in another language stores that language in the process's user
// defaults, where every later case of the process would find it.
#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/AppLanguage.h>

#include <gtest/gtest.h>

namespace {

class LanguagePerCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        UserDefaults::standard().remove(QString::fromLatin1(appleLanguagesKey));
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LanguagePerCase);
    return true;
}();

} // namespace
