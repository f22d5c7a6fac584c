/*
 * Checks the message-box helpers against a scripted sink that records each box request and hands
 * out a queued answer for each question. Message shows an OK box without using the script.
 * Question and QuestionWithCancel take the next answer, map any answer their buttons cannot give,
 * and fall back to a fixed answer when the script is empty. Further tests cover the caption
 * setting, text truncation, icon checking, boxes carrying errno text or a resource string, the
 * stderr sink used when none is set, and boxes from other threads that wait in a queue for the
 * user-interface thread.
 */
#include "base/MessageBox.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

// Traced with the script YES, CANCEL, YES: "m 1" uses nothing; "q 2" takes YES; "q 3" takes
// CANCEL, which a Yes/No box turns into NO; "c 4" takes YES. With the script empty, Question gives
// NO and QuestionWithCancel gives CANCEL.
TEST(MessageBoxTest, ButtonsCaptionAndScriptedAnswers) {
    CScopedSink sink;
    sink.Sink().PushAnswer(IDYES);
    sink.Sink().PushAnswer(IDCANCEL); // a Yes/No box cannot answer Cancel: it gets No
    sink.Sink().PushAnswer(IDYES);

    EXPECT_EQ(Message("m %d", 1), IDOK); // an OK box leaves the script alone
    EXPECT_EQ(Question("q %d", 2), IDYES);
    EXPECT_EQ(Question("q %d", 3), IDNO);
    EXPECT_EQ(QuestionWithCancel("c %d", 4), IDYES);
    EXPECT_EQ(Question("q"), IDNO);
    EXPECT_EQ(QuestionWithCancel("c"), IDCANCEL);

    std::vector<CBoxRequest> boxes = sink.TakeBoxes();
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[0].szText, "m 1");
    EXPECT_EQ(boxes[0].eButtons, EBoxButtons::Ok);
    EXPECT_EQ(boxes[1].eButtons, EBoxButtons::YesNo);
    EXPECT_EQ(boxes[3].szText, "c 4");
    EXPECT_EQ(boxes[3].eButtons, EBoxButtons::YesNoCancel);
    for (const CBoxRequest& box : boxes)
        EXPECT_EQ(box.szCaption, "Zarfex 13.00");

    SetMessageCaption("Uninstall Zarfex");
    Message("x");
    EXPECT_EQ(sink.TakeBoxes().at(0).szCaption, "Uninstall Zarfex");
    // A null caption restores the default caption instead of leaving it empty.
    SetMessageCaption(nullptr);
    EXPECT_EQ(GetMessageCaption(), "Zarfex 13.00");
}

// A 700-character text is cut to MESSAGE_TEXT_BYTES minus one, which leaves room for the
// terminator. ShowMessageText shows its argument as it is, so its percent signs are never
// formatted.
TEST(MessageBoxTest, TextIsCutToTheBufferAndNeverReusedAsFormat) {
    CScopedSink sink;
    std::string szLong(700, 'y');
    Message("%s", szLong.c_str());
    ShowMessageText("50%s done %d");
    std::vector<std::string> texts = sink.TakeTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], std::string(MESSAGE_TEXT_BYTES - 1, 'y'));
    EXPECT_EQ(texts[1], "50%s done %d");
}

// Known icons pass through unchanged. Any other value first raises an exclamation box naming the
// bad value, then shows the text with the exclamation icon in its place.
TEST(MessageBoxTest, WalertBoxIcons) {
    CScopedSink sink;
    for (int iIcon :
         {MB_ICONNONE, MB_ICONSTOP, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONINFORMATION}) {
        WalertBox(iIcon, "icon %d", iIcon);
        std::vector<CBoxRequest> boxes = sink.TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].iIcon, iIcon);
        EXPECT_EQ(boxes[0].szText, "icon " + std::to_string(iIcon));
    }
    for (int iIcon : {1, 17, 65, -1}) {
        WalertBox(iIcon, "text");
        std::vector<CBoxRequest> boxes = sink.TakeBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].szText, "Bad icon in WalertBox:" + std::to_string(iIcon));
        EXPECT_EQ(boxes[0].iIcon, MB_ICONEXCLAMATION);
        EXPECT_EQ(boxes[1].szText, "text");
        EXPECT_EQ(boxes[1].iIcon, MB_ICONEXCLAMATION);
    }
}

// The call name becomes the caption, errno's text follows the message after a blank line, and the
// information icon is used. A null call name falls back to the default caption.
TEST(MessageBoxTest, SystemErrorBoxAddsTheErrorOfTheCall) {
    CScopedSink sink;
    errno = EACCES;
    SystemErrorBox("RegQueryValueEx", "failed %d", 3);
    SystemErrorBox(nullptr, "again");
    std::vector<CBoxRequest> boxes = sink.TakeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].szCaption, "RegQueryValueEx");
    EXPECT_EQ(boxes[0].szText, "failed 3\n\nPermission denied");
    EXPECT_EQ(boxes[0].iIcon, MB_ICONINFORMATION);
    EXPECT_EQ(boxes[1].szCaption, "Zarfex 13.00");
}

// 61220 finds its text and shows it with the exclamation icon. For 1234 nothing loads, so one box
// reports the failure and a second, empty box follows.
TEST(MessageBoxTest, StringBox) {
    CScopedSink sink;
    StringBox(61220);
    StringBox(1234);
    std::vector<CBoxRequest> boxes = sink.TakeBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].szText,
              "Still creating image:\nWait for completion \nor hit ESC or STOP...");
    EXPECT_EQ(boxes[0].iIcon, MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[1].szText, "UEB:Could not load string 1234");
    EXPECT_EQ(boxes[2].szText, "");
    EXPECT_STREQ(LoadStringResource(61217), "Zarfex V13");
}

// With a script of one YES, the next Yes/No box gets NO and a Yes/No/Cancel box gets CANCEL, the
// same fallbacks as the scripted sink. Each box is printed to stderr as the caption, a colon and
// the text. Setting a null sink installs a CStderrSink.
TEST(MessageBoxTest, StderrSinkPrintsAndAnswersFromItsScript) {
    CStderrSink sink;
    sink.PushAnswer(IDYES);
    CBoxRequest box{"Zarfex 13.00", "Replace?", EBoxButtons::YesNo, MB_ICONNONE};
    testing::internal::CaptureStderr();
    EXPECT_EQ(sink.ShowBox(box), IDYES);
    EXPECT_EQ(sink.ShowBox(box), IDNO);
    box.eButtons = EBoxButtons::YesNoCancel;
    EXPECT_EQ(sink.ShowBox(box), IDCANCEL);
    box.eButtons = EBoxButtons::Ok;
    EXPECT_EQ(sink.ShowBox(box), IDOK);
    std::string szOut = testing::internal::GetCapturedStderr();
    EXPECT_EQ(szOut.substr(0, szOut.find('\n') + 1), "Zarfex 13.00: Replace?\n");

    SetMessageSink(nullptr);
    EXPECT_NE(dynamic_cast<CStderrSink*>(&GetMessageSink()), nullptr);
}

} // namespace

// Once SetUiThread marks the calling thread, boxes raised on other threads wait in a queue and
// return their default answer at once, OK or NO. ShowQueuedBoxes shows them in order and returns
// how many it showed. The marked thread's own boxes show at once. SetUiThread(false) removes the
// mark so later tests are unaffected.
TEST(MessageBoxTest, BoxesFromOtherThreadsWaitForTheUserInterfaceThread) {
    CScopedSink sink;
    SetUiThread();
    int iMessage = 0, iQuestion = 0;
    std::thread worker([&] {
        iMessage = Message("from the worker %d", 1);
        iQuestion = Question("Go on?");
    });
    worker.join();
    EXPECT_EQ(iMessage, IDOK);
    EXPECT_EQ(iQuestion, IDNO);
    EXPECT_TRUE(sink.TakeTexts().empty());
    EXPECT_EQ(ShowQueuedBoxes(), 2);
    EXPECT_EQ(sink.TakeTexts(), (std::vector<std::string>{"from the worker 1", "Go on?"}));
    // The user-interface thread itself shows at once.
    Message("here");
    EXPECT_EQ(sink.TakeTexts(), std::vector<std::string>{"here"});
    SetUiThread(false);
}
