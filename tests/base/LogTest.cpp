/*
 * Exercises the logger through a fixture that owns a temporary folder, a sink that records the
 * boxes it is asked to show, and a fresh CLogger. The level decides the route: trace lines go only
 * to the file, errors go to the file and to a box, and pending errors are held until
 * ShowDeferredError shows the last one. The file tests read the log back and match each line
 * against a timestamp pattern. The thread tests check that a capture keeps its thread's pending
 * errors and that concurrent writers never split a line. The last tests drive the process-wide
 * logger and the start-up routine that moves the previous log aside.
 */
#include "base/Log.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

// Splits on '\n' with getline, so a trailing newline yields no empty last element while a blank
// line inside the text does; the thread test relies on this to skip the blank lines written before
// ERROR: headers.
std::vector<std::string> SplitLines(const std::string& szText) {
    std::vector<std::string> lines;
    std::istringstream in(szText);
    for (std::string szLine; std::getline(in, szLine);)
        lines.push_back(szLine);
    return lines;
}

// Pattern for the prefix before each file line: a bracketed two-digit date and time followed by a
// colon. It has no anchors, so tests can join it with escaped expected text.
const char* const STAMP = R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\]:)";

// Members are destroyed in reverse order, so the logger goes first, before the sink and the folder
// it writes to.
class LoggerTest : public ::testing::Test {
protected:
    CTempDir m_Dir;
    CScopedSink m_Sink;
    CLogger m_Log;
};

// With no file set, trace and unknown levels are dropped, and an error becomes one box of its
// formatted text. Of two pending errors only the last is shown, under a fixed heading. Showing
// clears the pending state, so a second call shows nothing.
TEST_F(LoggerTest, LevelsWithoutFile) {
    m_Log.Log(LOG_TRACE, "trace %d", 1);
    m_Log.Log(7, "other level");
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);
    EXPECT_FALSE(m_Log.HasPending());

    m_Log.Log(LOG_ERROR, "error %d", 2);
    EXPECT_EQ(m_Sink.TakeTexts(), std::vector<std::string>{"error 2"});

    m_Log.Log(LOG_PENDING, "first %s", "pending");
    m_Log.Log(LOG_PENDING, "second %s", "pending");
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);
    EXPECT_TRUE(m_Log.HasPending());
    m_Log.ShowDeferredError();
    EXPECT_EQ(m_Sink.TakeTexts(), std::vector<std::string>{"There was an error:\nsecond pending"});
    EXPECT_FALSE(m_Log.HasPending());
    m_Log.ShowDeferredError();
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);
}

// While a CPendingCapture is alive on a thread, that thread's pending errors go to the capture's
// text instead of the logger. The join comes before the checks, so the captured string is complete
// when it is read.
TEST_F(LoggerTest, ACaptureKeepsItsThreadsPendingErrorsToItself) {
    std::string szCaptured;
    std::thread preview([&] {
        CPendingCapture capture;
        m_Log.Log(LOG_PENDING, "preview failed %d", 3);
        szCaptured = capture.Text();
    });
    preview.join();
    EXPECT_EQ(szCaptured, "preview failed 3");
    EXPECT_FALSE(m_Log.HasPending());
    // Without a capture, and on other threads, pending errors are the program's.
    m_Log.Log(LOG_PENDING, "generation failed");
    EXPECT_EQ(m_Log.PendingText(), "generation failed");
}

// Expected layout: a header naming the path and date, then each message on its own stamped line
// ending in exactly one newline, whether or not the text had one. Errors and pending errors are
// each preceded by a blank line and an ERROR: line. An empty message at level 5 is a bare stamp.
// The error text is passed through %s, so its own percent sign is never read as a format.
TEST_F(LoggerTest, FileLinesFollowTheLevelRules) {
    std::string szPath = m_Dir.File("log.txt");
    ASSERT_TRUE(m_Log.SetToFile(szPath.c_str(), true));
    m_Log.Log(LOG_TRACE, "ends with newline\n");
    m_Log.Log(LOG_TRACE, "no newline");
    m_Log.Log(LOG_ERROR, "%s", "100%s done");
    m_Log.Log(LOG_PENDING, "later");
    m_Log.Log(5, "%s", "");
    // The percent sign reaches the box as it is.
    EXPECT_EQ(m_Sink.TakeTexts(), std::vector<std::string>{"100%s done"});

    std::string szStamp = STAMP;
    std::regex expected("CLogger::SetToFile \\(" + szPath +
                        "\\) on Date: \\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d\\.\n" + szStamp +
                        "ends with newline\n" + szStamp + "no newline\n\nERROR:\n" + szStamp +
                        "100%s done\n\nERROR:\n" + szStamp + "later\n" + szStamp + "\n");
    std::string szText = ReadWholeFile(szPath);
    EXPECT_TRUE(std::regex_match(szText, expected)) << szText;
}

// The second argument selects truncation: false appends, so the header follows the old line; true,
// after Reset, starts the file over. Neither path shows a box.
TEST_F(LoggerTest, SetToFileAppendsOrTruncates) {
    std::string szPath = m_Dir.File("log.txt");
    std::ofstream(szPath) << "old line\n";
    ASSERT_TRUE(m_Log.SetToFile(szPath.c_str(), false));
    EXPECT_EQ(ReadWholeFile(szPath).rfind("old line\nCLogger::SetToFile (", 0), 0u);
    m_Log.Reset();
    ASSERT_TRUE(m_Log.SetToFile(szPath.c_str(), true));
    EXPECT_EQ(ReadWholeFile(szPath).rfind("CLogger::SetToFile (", 0), 0u);
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);
}

// Empty and null paths are refused with the same box. Once a file is open, a second path is
// refused and the first stays in use.
TEST_F(LoggerTest, SetToFileRefusesMissingOrSecondPath) {
    EXPECT_FALSE(m_Log.SetToFile("", true));
    EXPECT_FALSE(m_Log.SetToFile(nullptr, true));
    std::string szFirst = m_Dir.File("a.txt");
    ASSERT_TRUE(m_Log.SetToFile(szFirst.c_str(), true));
    EXPECT_FALSE(m_Log.SetToFile(m_Dir.File("b.txt").c_str(), true));
    EXPECT_EQ(m_Log.FilePath(), szFirst);
    EXPECT_EQ(m_Sink.TakeTexts(),
              (std::vector<std::string>{
                  "CLogger::SetToFile, no file specified", "CLogger::SetToFile, no file specified",
                  "CLogger::SetToFile, but <" + szFirst + "> is being used"}));
}

// An unopenable path gives one box from SetToFile and one more on the first write, naming errno's
// text. Later file writes fail silently, while errors still reach a box and pending errors are
// still recorded.
TEST_F(LoggerTest, UnopenableFileGivesOneBoxThenSilence) {
    std::string szPath = m_Dir.File("missing-folder/log.txt");
    EXPECT_FALSE(m_Log.SetToFile(szPath.c_str(), true));
    EXPECT_EQ(m_Sink.TakeTexts(),
              std::vector<std::string>{"Non riesco ad aprire il file\n<" + szPath + ">"});

    m_Log.Log(LOG_TRACE, "one");
    EXPECT_EQ(m_Sink.TakeTexts(),
              std::vector<std::string>{"Could not open log file:" + szPath +
                                       "\nFile error : No such file or directory\n"});
    m_Log.Log(LOG_TRACE, "two");
    m_Log.Log(LOG_PENDING, "three");
    m_Log.Log(LOG_ERROR, "four");
    EXPECT_EQ(m_Sink.TakeTexts(), std::vector<std::string>{"four"});
    EXPECT_TRUE(m_Log.HasPending());

    // Reset forgets the failure: a good file is written again.
    m_Log.Reset();
    EXPECT_FALSE(m_Log.HasPending());
    std::string szGood = m_Dir.File("good.txt");
    ASSERT_TRUE(m_Log.SetToFile(szGood.c_str(), true));
    m_Log.Log(LOG_TRACE, "five");
    EXPECT_NE(ReadWholeFile(szGood).find("]:five\n"), std::string::npos);
}

// Formatted text is cut to 751 characters, both in the pending text and in the file line after its
// stamp: 1000 x's in gives 751 out.
TEST_F(LoggerTest, TextIsCutAt751Characters) {
    std::string szPath = m_Dir.File("log.txt");
    ASSERT_TRUE(m_Log.SetToFile(szPath.c_str(), true));
    std::string szLong(1000, 'x');
    m_Log.Log(LOG_PENDING, "%s", szLong.c_str());
    EXPECT_EQ(m_Log.PendingText(), std::string(751, 'x'));
    std::vector<std::string> lines = SplitLines(ReadWholeFile(szPath));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(lines.back().find("]:") + 2), std::string(751, 'x'));
}

// The call name and the formatted text are joined by a space and followed by a trailing space. An
// indented line then gives errno's number, 2 for ENOENT here, and its strerror text.
TEST_F(LoggerTest, SysErrorCarriesErrnoAndItsText) {
    errno = ENOENT;
    m_Log.LogSysError(LOG_ERROR, "open", "file <%s>", "a.png");
    EXPECT_EQ(m_Sink.TakeTexts(),
              std::vector<std::string>{
                  "open file <a.png> \n    Errnum=2, Error=No such file or directory\n"});
}

// Two threads each write 500 lines, every fiftieth one pending, so ERROR: headers and blank lines
// interleave with them. Each other line must match the whole pattern, which fails if text from the
// two threads is spliced into one line.
TEST_F(LoggerTest, TwoThreadsWriteWholeLines) {
    std::string szPath = m_Dir.File("log.txt");
    ASSERT_TRUE(m_Log.SetToFile(szPath.c_str(), true));
    constexpr int LINES = 500;
    auto writer = [this](char cName) {
        for (int i = 0; i < LINES; ++i)
            m_Log.Log(i % 50 == 0 ? LOG_PENDING : LOG_TRACE, "thread %c line %d of a message",
                      cName, i);
    };
    std::thread a(writer, 'A'), b(writer, 'B');
    a.join();
    b.join();

    std::regex line(std::string(STAMP) + "thread [AB] line \\d+ of a message");
    int iCount[2] = {0, 0};
    std::vector<std::string> lines = SplitLines(ReadWholeFile(szPath));
    // Starts at 1 to skip the SetToFile header line.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty() || lines[i] == "ERROR:") continue;
        ASSERT_TRUE(std::regex_match(lines[i], line)) << lines[i];
        // The comparison result is the index: false counts thread A, true counts thread B.
        ++iCount[lines[i].find("thread B") != std::string::npos];
    }
    EXPECT_EQ(iCount[0], LINES);
    EXPECT_EQ(iCount[1], LINES);
}

// A sink that logs while showing a box must not dead-lock the logger.
class CLoggingSink : public IMessageSink {
public:
    // Re-enters the logger from inside ShowBox by logging a pending error, then closes the box
    // with IDOK.
    int ShowBox(const CBoxRequest& box) override {
        ZLog(LOG_PENDING, "shown: %s", box.szText.c_str());
        return IDOK;
    }
};

// Uses the process-wide logger and sink, so it resets them before and after. Each error calls the
// sink, which logs in turn. If either call blocked, the test would never finish. Only the last
// pending text, from main, remains.
TEST(LoggerSinkTest, SinkMayLogWhileShowing) {
    TheLogger().Reset();
    CLoggingSink sink;
    SetMessageSink(&sink);
    std::thread worker([] { ZLog(LOG_ERROR, "from worker"); });
    worker.join();
    ZLog(LOG_ERROR, "from main");
    SetMessageSink(nullptr);
    EXPECT_EQ(TheLogger().PendingText(), "shown: from main");
    TheLogger().Reset();
}

// The previous current log's text becomes the old log, replacing the older text. A fresh current
// log then holds four lines: the header, a start line with the given name, the log path, and the
// next message. A folder with no current log gets no old file.
TEST(StartProgramLogTest, OldLogIsKeptAndNewOneStarts) {
    CTempDir dir;
    CScopedSink sink;
    TheLogger().Reset();
    std::ofstream(dir.File("ZrfLog.Txt")) << "previous run\n";
    std::ofstream(dir.File("ZrfLogOld.Txt")) << "run before that\n";

    StartProgramLog(dir.Path(), "Zarfex V13 PRO");
    ZLog(LOG_TRACE, "after start");

    EXPECT_EQ(ReadWholeFile(dir.File("ZrfLogOld.Txt")), "previous run\n");
    std::vector<std::string> lines = SplitLines(ReadWholeFile(dir.File("ZrfLog.Txt")));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("CLogger::SetToFile (" + dir.File("ZrfLog.Txt") + ") on Date: ", 0),
              0u);
    EXPECT_TRUE(
        std::regex_match(lines[1], std::regex(std::string(STAMP) + "Starting Zarfex V13 PRO")));
    EXPECT_EQ(lines[2].substr(lines[2].find("]:") + 2), "Logfile=" + dir.File("ZrfLog.Txt"));
    EXPECT_EQ(lines[3].substr(lines[3].find("]:") + 2), "after start");
    EXPECT_EQ(sink.TakeTexts().size(), 0u);
    TheLogger().Reset();

    // A first start has nothing to rotate.
    CTempDir fresh;
    StartProgramLog(fresh.Path(), "v");
    struct stat st {};
    EXPECT_NE(::stat(fresh.File("ZrfLogOld.Txt").c_str(), &st), 0);
    EXPECT_EQ(::stat(fresh.File("ZrfLog.Txt").c_str(), &st), 0);
    EXPECT_EQ(sink.TakeTexts().size(), 0u);
    TheLogger().Reset();
}

} // namespace
