// The slider pairs: the ends of the slider are the ends of the range, typed
// values are clamped without rewriting the text until the edit box is left,
// and binding a pair never changes the field.
#include "settings/SliderPair.h"

#include "base/MessageBox.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets its own slider, edit box and recording sink. The constructor installs the sink
// before any Init runs, so a refused Init records a box instead of showing one. The destructor
// uninstalls it before the members are destroyed.
struct CPairFixture : testing::Test {
    CPairFixture() { SetMessageSink(&sink); }
    ~CPairFixture() override { SetMessageSink(nullptr); }
    CRecordingSink sink;
    QSlider slider{Qt::Horizontal};
    QLineEdit edit;
};

using DoublePairTest = CPairFixture;
using IntPairTest = CPairFixture;

TEST_F(DoublePairTest, SliderEndsAreTheRangeEnds) {
    double d = 10.0;
    CDblSldrPair pair(&slider, &edit);
    ASSERT_TRUE(pair.Init(&d, 0.0, 30.0, "%5.3f"));
    // SLIDER_STEPS is the slider's top position and maps to the range's maximum. "%5.3f" gives
    // "30.000", six characters, so the width of 5 adds no padding.
    slider.setValue(CDblSldrPair::SLIDER_STEPS);
    EXPECT_EQ(d, 30.0);
    EXPECT_EQ(edit.text(), "30.000");
    slider.setValue(0);
    EXPECT_EQ(d, 0.0);
}

TEST_F(DoublePairTest, TypedValueIsClampedAndTextRewrittenOnlyWhenLeft) {
    double d = 10.0;
    CDblSldrPair pair(&slider, &edit);
    ASSERT_TRUE(pair.Init(&d, 0.0, 30.0, "%5.3f"));
    edit.clear();
    // Each keystroke updates the value: "4" gives 4.0, then "45" is clamped to 30.0, which moves
    // the slider to its top while the typed text stays.
    QTest::keyClicks(&edit, "45");
    EXPECT_EQ(d, 30.0);
    EXPECT_EQ(slider.value(), CDblSldrPair::SLIDER_STEPS);
    EXPECT_EQ(edit.text(), "45"); // not rewritten while typing
    // Return ends the edit, and only then is the text replaced by the clamped value in the pair's
    // format.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), "30.000");
}

TEST_F(DoublePairTest, TextThatIsNoNumberLeavesTheValue) {
    double d = 12.5;
    CDblSldrPair pair(&slider, &edit);
    ASSERT_TRUE(pair.Init(&d, 0.0, 30.0, "%5.3f"));
    edit.clear();
    // A lone "-" does not parse as a number, so d keeps 12.5. Adding "2" makes "-2", which is
    // clamped up to the minimum 0.0.
    QTest::keyClicks(&edit, "-");
    EXPECT_EQ(d, 12.5);
    QTest::keyClicks(&edit, "2");
    EXPECT_EQ(d, 0.0);
}

TEST_F(DoublePairTest, InvertedPairShowsTheMaximumAtTheTop) {
    double d = 5.0;
    CDblSldrPair pair(&slider, &edit);
    // With the last argument true the scale is reversed: the maximum 5.0 sits at position 0, and
    // the top position gives the minimum 0.0.
    ASSERT_TRUE(pair.Init(&d, 0.0, 5.0, "%5.3f", true));
    EXPECT_EQ(slider.value(), 0);
    slider.setValue(CDblSldrPair::SLIDER_STEPS);
    EXPECT_EQ(d, 0.0);
}

// Init places the slider at the clamped position but does not write the clamped value back into d.
TEST_F(DoublePairTest, BindingKeepsAValueOutsideTheRange) {
    double d = 99.0;
    CDblSldrPair pair(&slider, &edit);
    ASSERT_TRUE(pair.Init(&d, 0.0, 30.0, "%5.3f"));
    EXPECT_EQ(d, 99.0);
    EXPECT_EQ(slider.value(), CDblSldrPair::SLIDER_STEPS);
}

TEST_F(DoublePairTest, UnusableRangeOrFormatIsRefused) {
    double d = 1.0;
    CDblSldrPair pair(&slider, &edit);
    EXPECT_FALSE(pair.Init(&d, 5.0, 5.0, "%5.3f"));
    EXPECT_FALSE(pair.Init(&d, 0.0, 5.0, "%d"));
    EXPECT_FALSE(pair.Init(nullptr, 0.0, 5.0, "%5.3f"));
    EXPECT_EQ(sink.TakeBoxes().size(), 3u); // each refusal says why
}

TEST_F(IntPairTest, TypedTextIsClampedAndEmptyMeansMinimum) {
    struct {
        const char* pszTyped;
        int iExpected;
    } const cases[] = {{"", 2}, {"7", 7}, {"999", 36}, {"-5", 2}, {"  12 ", 12}};
    for (const auto& c : cases) {
        int v = 20;
        CIntSldrPair pair(&slider, &edit);
        ASSERT_TRUE(pair.Init([&v] { return v; }, [&v](long long ll) { v = int(ll); }, 2, 36));
        edit.clear();
        QTest::keyClicks(&edit, c.pszTyped);
        // keyClicks with "" sends no key, so a space is typed to make an edit whose text is only
        // blank.
        if (!*c.pszTyped) QTest::keyClicks(&edit, " "); // an edit that leaves only blanks
        EXPECT_EQ(v, c.iExpected) << "typed '" << c.pszTyped << "'";
        EXPECT_EQ(slider.value(), c.iExpected);
    }
}

// 0..40000 is refused but -32000..32000, a wider span, is accepted, so the check is on each end's
// value rather than on the span.
TEST_F(IntPairTest, RangeBeyondTheSliderIsRefused) {
    int v = 0;
    CIntSldrPair pair(&slider, &edit);
    auto get = [&v] { return v; };
    auto set = [&v](long long ll) { v = int(ll); };
    EXPECT_FALSE(pair.Init(get, set, 0, 40000));
    EXPECT_FALSE(pair.Init(get, set, 5, 5));
    EXPECT_EQ(sink.TakeBoxes().size(), 2u);
    EXPECT_TRUE(pair.Init(get, set, -32000, 32000));
}

} // namespace
