/*
 * Tests a text-file store addressed by backslash-separated paths under named roots. A path ending
 * in a backslash names a key's unnamed value, and a last segment without one names a value in that
 * key. Each fixture points a home variable at a temporary folder and selects the default file,
 * which lies under .config there. Bad input is reported through the recording sink, with a prefix
 * for each function. The typed base-and-sub helpers build on the string calls, convert numbers the
 * way the C library does, and use defaults for missing settings. Later tests damage the file, make
 * it unreadable, and write to it from two processes.
 */
#include "base/Registry.h"

#include "TestSupport.h"
#include "base/Log.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Base of every setting path here; the typed helpers require a base that ends in a backslash.
const char* const BASE = "HKEY_CURRENT_USER\\Software\\Koblin Software\\Zarf13\\";

// The trailing backslash makes the path select the key's unnamed value, not a named one.
std::string Setting(const char* pszName) {
    return std::string(BASE) + pszName + "\\";
}

class RegistryTest : public ::testing::Test {
protected:
    // m_Dir is declared before m_Home, so the folder exists when the guard takes its path. The
    // logger is reset so no open file or pending error carries over from earlier tests.
    RegistryTest() : m_Home("ZARFEX_HOME", m_Dir.Path()) {
        TheLogger().Reset();
        SetRegistryFile(""); // the default file, under ZARFEX_HOME
    }
    // Reselects the default file so a change made in one test does not reach the next.
    ~RegistryTest() override { SetRegistryFile(""); }

    std::string File() const { return m_Dir.File(".config/zarfex/registry"); }
    // Checks that the read succeeds, so a missing value fails the test instead of giving an empty
    // string.
    std::string Get(const std::string& szPath) {
        std::string szValue;
        EXPECT_TRUE(GetRegistryStringValue(szPath.c_str(), szValue)) << szPath;
        return szValue;
    }

    CTempDir m_Dir;
    CScopedEnv m_Home;
    CScopedSink m_Sink;
};

// The home variable wins over XDG_CONFIG_HOME. Only when it is unset does the config home decide
// the path, with the store's folder and file name appended.
TEST_F(RegistryTest, DefaultFileLiesUnderTheHome) {
    EXPECT_EQ(GetRegistryFile(), File());
    CScopedEnv config("XDG_CONFIG_HOME", "/somewhere/else");
    EXPECT_EQ(DefaultRegistryFile(), File()); // ignored under ZARFEX_HOME
    CScopedEnv noHome("ZARFEX_HOME", nullptr);
    EXPECT_EQ(DefaultRegistryFile(), "/somewhere/else/zarfex/registry");
}

// Each text is stored both as a key's unnamed value and as a named value whose name holds a quote,
// a space and an equals sign. Both must read back byte for byte: empty text, line breaks,
// backslashes, a high byte and the file's own syntax characters. The file is created readable and
// writable only by its owner.
TEST_F(RegistryTest, ValuesRoundTrip) {
    const char* const texts[] = {
        "90",
        "",
        "  spaced  ",
        "line\nbreak\r\nand \\ backslash\\",
        "\xF2 byte",
        "quote \" = ; [key] @=",
        "\\n not a line break",
        "ends with a backslash \\",
    };
    int i = 0;
    for (const char* pszText : texts) {
        std::string szDefault = Setting(("VALUE" + std::to_string(i)).c_str());
        std::string szNamed = std::string(BASE) + "Key\\Name \"" + std::to_string(i) + "\"=x";
        ++i;
        ASSERT_TRUE(SetRegistryStringValue(szDefault.c_str(), pszText));
        ASSERT_TRUE(SetRegistryStringValue(szNamed.c_str(), pszText));
        EXPECT_EQ(Get(szDefault), pszText);
        EXPECT_EQ(Get(szNamed), pszText);
    }
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Key and value names match in any case. Writing under a differently cased path replaces the
// single stored entry instead of adding one, so 75 occurs once in the file and 90 not at all.
// Different roots do not share values.
TEST_F(RegistryTest, KeysAndNamesIgnoreCase) {
    ASSERT_TRUE(SetRegistryStringValue(Setting("JPGQUALITY").c_str(), "90"));
    EXPECT_EQ(Get("HKEY_CURRENT_USER\\SOFTWARE\\koblin software\\ZARF13\\jpgQuality\\"), "90");
    ASSERT_TRUE(SetRegistryStringValue(
        "HKEY_CURRENT_USER\\software\\Koblin Software\\zarf13\\JpgQuality\\", "75"));
    EXPECT_EQ(Get(Setting("JPGQUALITY")), "75");
    std::string szFile = ReadWholeFile(File());
    EXPECT_EQ(szFile.find("75"), szFile.rfind("75"));
    EXPECT_EQ(szFile.find("90"), std::string::npos);

    // Roots are separate trees, and their names must be exact.
    std::string szValue;
    EXPECT_FALSE(GetRegistryStringValue(
        "HKEY_LOCAL_MACHINE\\Software\\Koblin Software\\Zarf13\\JPGQUALITY\\", szValue));
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);
}

// Writing the text already stored, directly or through the boolean helper writing 1, leaves the
// file alone: same inode and same modification time. A changed text replaces the file, giving a
// new inode.
TEST_F(RegistryTest, EqualTextIsNotWritten) {
    ASSERT_TRUE(SetRegistryStringValue(Setting("WIZON").c_str(), "1"));
    struct stat before {};
    ASSERT_EQ(::stat(File().c_str(), &before), 0);
    ASSERT_TRUE(SetRegistryStringValue(Setting("WIZON").c_str(), "1"));
    ASSERT_TRUE(SetRegBaseAndSubBoolValue(BASE, "WIZON", true));
    struct stat after {};
    ASSERT_EQ(::stat(File().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);

    ASSERT_TRUE(SetRegistryStringValue(Setting("WIZON").c_str(), "0"));
    ASSERT_EQ(::stat(File().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino); // replaced in one rename
}

// A missing key, a missing named value, and a key that holds only subkeys all fail without a box
// and leave the output unchanged. The base-and-sub helper still succeeds and returns its default.
TEST_F(RegistryTest, MissingValuesFailQuietly) {
    std::string szValue = "unchanged";
    ASSERT_TRUE(SetRegistryStringValue(Setting("A\\B").c_str(), "x"));
    // Missing key, missing value in an existing key, an inner key with no value.
    for (const std::string& szPath : {Setting("NOPE"), Setting("A\\B") + "Name", Setting("A")}) {
        EXPECT_FALSE(GetRegistryStringValue(szPath.c_str(), szValue)) << szPath;
    }
    EXPECT_EQ(szValue, "unchanged");
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);

    std::string szResult;
    EXPECT_TRUE(GetRegBaseAndSubStringValue(BASE, "MRU1", "none", szResult));
    EXPECT_EQ(szResult, "none");
}

// Each bad root gives two boxes per call: a shared report of the bad initial key, then one from
// the calling function. None of these calls creates the file. A key of 1000 characters is refused
// for its length, and the message gives the size of the whole path.
TEST_F(RegistryTest, BadRootsAreRefused) {
    const char* const paths[] = {
        "HKEY_CURRENT_USERS\\Software\\",
        "HKEY_CURRENT_USER",
        "hkey_current_user\\Software\\",
        "Software\\Koblin Software\\",
        "",
    };
    for (const char* pszPath : paths) {
        std::string szValue;
        EXPECT_FALSE(GetRegistryStringValue(pszPath, szValue));
        EXPECT_FALSE(SetRegistryStringValue(pszPath, "1"));
        std::string szGiks = std::string("GIKS:Bad initial key value:\n") + pszPath;
        std::vector<CBoxRequest> boxes = m_Sink.TakeBoxes();
        ASSERT_EQ(boxes.size(), 4u) << pszPath;
        EXPECT_EQ(boxes[0].szText, szGiks);
        EXPECT_EQ(boxes[0].iIcon, MB_ICONEXCLAMATION);
        EXPECT_EQ(boxes[1].szText, std::string("GRSV: Bad initial key:\n<") + pszPath + ">");
        EXPECT_EQ(boxes[2].szText, szGiks);
        EXPECT_EQ(boxes[3].szText, std::string("SRSV: Bad initial key:\n<") + pszPath + ">");
    }
    struct stat st {};
    EXPECT_NE(::stat(File().c_str(), &st), 0);

    std::string szLong = Setting(std::string(1000, 'k').c_str());
    std::string szValue;
    EXPECT_FALSE(GetRegistryStringValue(szLong.c_str(), szValue));
    EXPECT_EQ(m_Sink.TakeTexts(),
              std::vector<std::string>{"GRSV: String too long (" + std::to_string(szLong.size()) +
                                       " chars)"});
}

// Each bad base or sub makes both typed helpers fail with their own message, and the getter leaves
// its default, 42, in the result. The base must end in a backslash; the sub must neither start nor
// end with one.
TEST_F(RegistryTest, SettingArgumentsAreChecked) {
    struct Case {
        const char* pszBase;
        const char* pszSub;
        const char* pszGetText;
        std::string szSetText;
    };
    const Case cases[] = {
        {nullptr, "X", "GRBASSV: Bad input params", "SRBASV: Bad input params"},
        {BASE, nullptr, "GRBASSV: Bad input params", "SRBASV: Bad input params"},
        {BASE, "", "GRBASSV: Bad input params", "SRBASV: Bad input params"},
        {"HKEY_CURRENT_USER\\Software", "X", "GRBASSV: Base does not end correctly",
         "SRBASV: Base does not end correctly:\nHKEY_CURRENT_USER\\Software"},
        {BASE, "\\X", "GRBASSV: Sub does not start correctly",
         "SRBASV: Sub does not start correctly:\n\\X"},
        {BASE, "X\\", "GRBASSV: Sub does not end correctly\nPut the backslash on",
         "SRBASV: Sub does not end correctly:\nX\\"},
    };
    for (const Case& c : cases) {
        int iResult = 0;
        EXPECT_FALSE(GetRegBaseAndSubIntValue(c.pszBase, c.pszSub, 42, iResult));
        EXPECT_EQ(iResult, 42);
        EXPECT_FALSE(SetRegBaseAndSubIntValue(c.pszBase, c.pszSub, 1));
        EXPECT_EQ(m_Sink.TakeTexts(), (std::vector<std::string>{c.pszGetText, c.szSetText}));
    }
}

// Integers and booleans are stored as plain decimals, and reals in a 12-wide field with 6
// decimals, so 2.5 gets four leading spaces. Missing settings succeed with their defaults.
TEST_F(RegistryTest, NumbersAndBooleans) {
    ASSERT_TRUE(SetRegBaseAndSubIntValue(BASE, "JPGQUALITY", -90));
    ASSERT_TRUE(SetRegBaseAndSubRealValue(BASE, "BORDER_PERCENT", 2.5));
    ASSERT_TRUE(SetRegBaseAndSubBoolValue(BASE, "WIZON", false));
    EXPECT_EQ(Get(Setting("JPGQUALITY")), "-90");
    EXPECT_EQ(Get(Setting("BORDER_PERCENT")), "    2.500000");
    EXPECT_EQ(Get(Setting("WIZON")), "0");

    int iValue = 0;
    double dValue = 0;
    bool bValue = true;
    EXPECT_TRUE(GetRegBaseAndSubIntValue(BASE, "JPGQUALITY", 1, iValue));
    EXPECT_EQ(iValue, -90);
    EXPECT_TRUE(GetRegBaseAndSubRealValue(BASE, "BORDER_PERCENT", 1, dValue));
    EXPECT_EQ(dValue, 2.5);
    EXPECT_TRUE(GetRegBaseAndSubBoolValue(BASE, "WIZON", true, bValue));
    EXPECT_FALSE(bValue);

    // Missing settings take their defaults.
    EXPECT_TRUE(GetRegBaseAndSubIntValue(BASE, "TIP_COUNT", 7, iValue));
    EXPECT_EQ(iValue, 7);
    EXPECT_TRUE(GetRegBaseAndSubRealValue(BASE, "VECBORDER_PERCENT", -0.25, dValue));
    EXPECT_EQ(dValue, -0.25);
    EXPECT_TRUE(GetRegBaseAndSubBoolValue(BASE, "ASKRESIZE", true, bValue));
    EXPECT_TRUE(bValue);
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);
}

// Integers parse as strtol would, clamped to int: leading blanks and one sign are accepted,
// parsing stops at the first non-digit, text with no digits gives 0, and out-of-range text gives
// INT_MAX or INT_MIN. In the C locale a real stops at a comma, so "1,5" reads 1.
TEST_F(RegistryTest, StoredTextsConvertLikeTheCLibrary) {
    struct IntCase {
        const char* pszText;
        int iValue;
    };
    for (const IntCase& c : std::initializer_list<IntCase>{{"12abc", 12},
                                                           {" \t 3", 3},
                                                           {"-4", -4},
                                                           {"+5", 5},
                                                           {"abc", 0},
                                                           {"", 0},
                                                           {"  - 6", 0},
                                                           {"99999999999", INT_MAX},
                                                           {"-99999999999", INT_MIN},
                                                           {"3.9", 3}}) {
        ASSERT_TRUE(SetRegistryStringValue(Setting("READEXT").c_str(), c.pszText));
        int iValue = -1;
        EXPECT_TRUE(GetRegBaseAndSubIntValue(BASE, "READEXT", 2, iValue));
        EXPECT_EQ(iValue, c.iValue) << '"' << c.pszText << '"';
    }
    struct RealCase {
        const char* pszText;
        double dValue;
    };
    for (const RealCase& c : std::initializer_list<RealCase>{{" 3.5", 3.5},
                                                             {"2.5xyz", 2.5},
                                                             {"1,5", 1.0},
                                                             {"abc", 0.0},
                                                             {"-1e3", -1000.0},
                                                             {"   100.000000", 100.0}}) {
        ASSERT_TRUE(SetRegistryStringValue(Setting("BORDER_PERCENT").c_str(), c.pszText));
        double dValue = -1;
        EXPECT_TRUE(GetRegBaseAndSubRealValue(BASE, "BORDER_PERCENT", 9, dValue));
        EXPECT_EQ(dValue, c.dValue) << '"' << c.pszText << '"';
    }
    // Written as "%12.6f" writes them in the C locale.
    for (double d : {2.5, -1234.5678915, 12345678.0, 0.0000005, 0.0000015, -0.0, 1e20, 0.1}) {
        // Large enough for 1e20 in %12.6f, whose integer part alone has 21 digits.
        char szExpected[400];
        std::snprintf(szExpected, sizeof szExpected, "%12.6f", d);
        EXPECT_EQ(RegRealToText(d), szExpected);
    }
}

// Skipped where the locale is not installed. The snprintf check confirms the locale really writes
// a comma, yet the stored text and the value read back both use a point. The locale goes back to C
// before the remaining checks.
TEST_F(RegistryTest, RealsKeepThePointInACommaLocale) {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale installed";
    char szCheck[32];
    std::snprintf(szCheck, sizeof szCheck, "%.1f", 1.5);
    bool bComma = std::string(szCheck) == "1,5";
    ASSERT_TRUE(SetRegBaseAndSubRealValue(BASE, "BORDER_PERCENT", 1.5));
    double dValue = 0;
    EXPECT_TRUE(GetRegBaseAndSubRealValue(BASE, "BORDER_PERCENT", 0, dValue));
    std::setlocale(LC_ALL, "C");
    EXPECT_TRUE(bComma);
    EXPECT_EQ(Get(Setting("BORDER_PERCENT")), "    1.500000");
    EXPECT_EQ(dValue, 1.5);
}

// Only exactly 0 or 1 is accepted. Anything else, even a 1 with a leading space, fails with a box
// quoting the text and leaves the default true in the result.
TEST_F(RegistryTest, BooleansAcceptOnlyZeroAndOne) {
    for (const char* pszText : {"yes", "", " 1", "10", "true"}) {
        ASSERT_TRUE(SetRegistryStringValue(Setting("WIZON").c_str(), pszText));
        bool bValue = false;
        EXPECT_FALSE(GetRegBaseAndSubBoolValue(BASE, "WIZON", true, bValue));
        EXPECT_TRUE(bValue);
        EXPECT_EQ(
            m_Sink.TakeTexts(),
            std::vector<std::string>{std::string("GRBASBV, expected 1 or 0, got:\n") + pszText});
    }
}

// Traced: lines before any key and lines with no = are skipped, and GOOD survives CRLF endings. An
// unclosed quote or an unknown escape drops only that value. A key with a bad root or no closing
// bracket drops the values under it. A value ending in a lone backslash, and one holding a NUL
// byte, are dropped.
TEST_F(RegistryTest, DamagedLinesAreSkipped) {
    std::filesystem::create_directories(m_Dir.File(".config/zarfex"));
    std::ofstream file(File(), std::ios::binary);
    file << "@=before any key\n"
            "garbage line\n"
            "[HKEY_CURRENT_USER\\Software\\Koblin Software\\Zarf13\\GOOD]\r\n"
            "@=kept\r\n"
            "\"broken=no closing quote\n"
            "\"Bad\"=escape \\q here\n"
            "\"Named\"=fine\n"
            "[NOT_A_ROOT\\Software]\n"
            "@=lost with its key\n"
            "[HKEY_CURRENT_USER\\Software\\Unclosed\n"
            "@=also lost\n"
            "[HKEY_CURRENT_USER\\Software\\Koblin Software\\Zarf13\\OTHER]\n"
            "@=second\\\n"
            "[HKEY_CURRENT_USER\\Software\\Koblin Software\\Zarf13\\NUL]\n";
    // Written with an explicit length of 6, because the literal alone would stop at the embedded
    // NUL.
    file << std::string("@=a\0b\n", 6);
    file.close();
    EXPECT_EQ(Get(Setting("GOOD")), "kept");
    EXPECT_EQ(Get(Setting("GOOD") + "Named"), "fine");
    std::string szValue;
    EXPECT_FALSE(GetRegistryStringValue(Setting("OTHER").c_str(), szValue));
    EXPECT_FALSE(GetRegistryStringValue(Setting("NUL").c_str(), szValue));
    EXPECT_FALSE(GetRegistryStringValue(Setting("GOOD").append("Bad").c_str(), szValue));
    EXPECT_FALSE(GetRegistryStringValue("HKEY_CURRENT_USER\\Software\\Unclosed\\", szValue));
    // A write keeps what could be read.
    ASSERT_TRUE(SetRegBaseAndSubStringValue(BASE, "NEW", "value"));
    EXPECT_EQ(Get(Setting("GOOD")), "kept");
    EXPECT_EQ(Get(Setting("NEW")), "value");
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);
}

// A folder in place of the file makes access fail: the first get and the set each raise a box, and
// a later get is only traced. The folder is still there afterwards, so the failure never replaces
// the store.
TEST_F(RegistryTest, UnreadableStoreIsReportedAndNotReplaced) {
    std::filesystem::create_directories(File()); // a folder where the file goes
    std::string szValue;
    EXPECT_FALSE(GetRegistryStringValue(Setting("JPGQUALITY").c_str(), szValue));
    EXPECT_FALSE(SetRegistryStringValue(Setting("JPGQUALITY").c_str(), "1"));
    std::vector<CBoxRequest> boxes = m_Sink.TakeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].szCaption, "RegQueryValueEx");
    EXPECT_EQ(boxes[0].szText.rfind("GRSV2:Error reading key:\n<>\nInKey:\n<"
                                    "HKEY_CURRENT_USER\\Software\\Koblin Software\\Zarf13\\"
                                    "JPGQUALITY>\n\n",
                                    0),
              0u);
    EXPECT_EQ(boxes[1].szCaption, "SetRegistryStringValue");
    EXPECT_EQ(boxes[1].szText.rfind("RegCreateKeyEx failed, pszSubKey=", 0), 0u);
    // Further reads of the same file are only traced, not one box per setting.
    EXPECT_FALSE(GetRegistryStringValue(Setting("AALEVEL").c_str(), szValue));
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// Two forked children each write 40 distinct keys to the same file, and every key from both must
// be present afterwards. Neither child's rewrite may drop the other's keys.
TEST_F(RegistryTest, TwoProcessesKeepEachOthersKeys) {
    constexpr int KEYS = 40;
    pid_t children[2];
    for (int iChild = 0; iChild < 2; ++iChild) {
        children[iChild] = ::fork();
        ASSERT_GE(children[iChild], 0);
        // The child reports only through its exit status and leaves with _exit, so the test
        // framework's teardown never runs in the child.
        if (children[iChild] == 0) {
            bool bOk = true;
            for (int i = 0; i < KEYS; ++i) {
                std::string szName = "P" + std::to_string(iChild) + "_" + std::to_string(i);
                bOk = SetRegBaseAndSubIntValue(BASE, szName.c_str(), i) && bOk;
            }
            ::_exit(bOk ? 0 : 1);
        }
    }
    for (pid_t pid : children) {
        int iStatus = 0;
        ASSERT_EQ(::waitpid(pid, &iStatus, 0), pid);
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    }
    for (int iChild = 0; iChild < 2; ++iChild)
        for (int i = 0; i < KEYS; ++i)
            EXPECT_EQ(
                Get(Setting(("P" + std::to_string(iChild) + "_" + std::to_string(i)).c_str())),
                std::to_string(i));
}

} // namespace
