// The window layer as the program's windows use it: loading from a table,
// showing, unloading with its QueryUnload reasons, key handling, painting
// order and the exclusive-or line.

#include "toolkit/Form.h"
#include "support/Harness.h"
#include "toolkit/Resources.h"
#include "toolkit/Runtime.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace fuwapomu;
using namespace fuwapomu::test;

namespace {

// Design sizes are in units of which 15 make one pixel, so the 4500 by 3000 client area becomes
// the 300 by 200 window checked below; the same scale turns every control position in the table
// into the pixel coordinates the painting tests probe.
const FormDesign Window = {
    .name = "TestForm",
    .caption = "テスト",
    .clientWidth = 4500,
    .clientHeight = 3000,
    .backColor = 0xFFE0C0,
    .border = BorderStyle::FixedSingle,
    .icon = "",
};

// The layout table keeps one control to a row or two.
// clang-format off
const ControlDesign Controls[] = {
    {.kind = ControlKind::CommandButton, .name = "Command1", .index = 1, .left = 1500, .top = 150, .width = 1200,
     .height = 450, .text = "二", .tabIndex = 3},
    {.kind = ControlKind::CommandButton, .name = "Command1", .index = 0, .left = 150, .top = 150, .width = 1200,
     .height = 450, .text = "一", .tabIndex = 2},
    {.kind = ControlKind::TextBox, .name = "syou", .index = 0, .left = 150, .top = 750, .width = 1500,
     .height = 450, .tabIndex = 1},
    // An exclusive-or line in the window's colour over a black line: the black goes.
    {.kind = ControlKind::Line, .name = "XorLine", .left = 150, .top = 1500, .width = 1500, .height = 1500,
     .foreColor = 0xFFE0C0, .xorPen = true},
    {.kind = ControlKind::Line, .name = "BlackLine", .left = 150, .top = 1500, .width = 900, .height = 1500},
    // Two overlapping opaque labels: the one listed first lies in front.
    {.kind = ControlKind::Label, .name = "Front", .left = 2250, .top = 1500, .width = 600, .height = 600,
     .backColor = 0x0000FF},
    {.kind = ControlKind::Label, .name = "Back", .left = 2250, .top = 1500, .width = 1200, .height = 1200,
     .backColor = 0xFF0000},
    {.kind = ControlKind::Label, .name = "Words", .left = 150, .top = 2100, .width = 1800, .height = 600,
     .text = "あ", .font = {"ＭＳ Ｐゴシック", 32}, .transparent = true},
    {.kind = ControlKind::Label, .name = "Number", .left = 3300, .top = 2100, .width = 975, .height = 735,
     .text = "377", .font = {"ＭＳ Ｐゴシック", 37, true}, .transparent = true, .align = Align::Center},
    {.kind = ControlKind::Label, .name = "Hidden", .left = 3600, .top = 1500, .width = 600, .height = 600,
     .backColor = 0x00FF00, .visible = false},
};
// clang-format on

class TestForm final : public Form {
public:
    // The two control arrays are gathered by name from the table, so Command1 holds both buttons
    // even though the one with index 1 is listed first.
    TestForm() : Form(Window, Controls), Command1(array<CommandButton>("Command1")), syou(array<TextBox>("syou"))
    {
        // Each handler captures its own button and records that button's Index, which lets a test
        // tell from the clicks list which member fired.
        for (CommandButton* b : Command1.members())
            b->onClick([this, b] { clicks.push_back(b->Index()); });
        // KeyAscii arrives by reference, so setting it to 0 keeps that key out of the box, while
        // the key is still recorded first.
        syou(0).onKeyPress([this](qint16& KeyAscii) {
            keys.push_back(KeyAscii);
            // Return (13) and the digit 7 are swallowed; typing "172" then Return leaves "12" in
            // the box and records 1, 7, 2, 13.
            if (KeyAscii == 13 || KeyAscii == '7')
                KeyAscii = 0;
        });
    }

    ControlArray<CommandButton> Command1;
    ControlArray<TextBox> syou;
    // Each vector records what the matching event handler saw, in order, for the tests to compare
    // against.
    std::vector<qint16> clicks, keys, unloadModes, keyDowns;
    int loads = 0;
    // Called from inside QueryUnload, so a test can act while the window is in the middle of
    // unloading; left empty it does nothing.
    std::function<void()> onQueryUnload;

protected:
    void Form_Load() override { ++loads; }
    // The first argument is left as passed; only the unload reason is recorded.
    void Form_QueryUnload(qint16&, qint16 UnloadMode) override
    {
        unloadModes.push_back(UnloadMode);
        if (onQueryUnload)
            onQueryUnload();
    }
    // Only the modifier bits are kept; the key code is ignored.
    void Form_KeyDown(qint16, qint16 Shift) override { keyDowns.push_back(Shift); }
};

// The alpha byte is masked off so the result compares directly with the 0xRRGGBB colours used in
// the table.
QRgb pixelAt(QWidget* w, int x, int y) { return w->grab().toImage().pixel(x, y) & 0xFFFFFF; }

class FormTest : public ::testing::Test {
protected:
    // Each test may leave the window loaded or shown, so it is unloaded here before the next
    // fixture builds a fresh one.
    void TearDown() override { unloadAll({&form}); }
    TestForm form;
};

TEST_F(FormTest, LoadBuildsTheWindowWithoutShowingIt)
{
    form.Load();
    ASSERT_TRUE(form.isLoaded());
    EXPECT_EQ(form.loads, 1);
    EXPECT_FALSE(form.widget()->isVisible());
    // 4500 / 15 = 300 and 3000 / 15 = 200.
    EXPECT_EQ(form.widget()->size(), QSize(300, 200));
    EXPECT_EQ(form.widget()->windowTitle(), QStringLiteral("テスト"));

    form.Show();
    EXPECT_TRUE(form.widget()->isVisible());
    EXPECT_EQ(form.loads, 1) << "Show of a loaded window must not load it again";
    // A FixedSingle border pins the minimum and maximum sizes to the same value.
    EXPECT_EQ(form.widget()->minimumSize(), form.widget()->maximumSize()) << "the border cannot resize it";
}

TEST_F(FormTest, UnloadAsksQueryUnloadWithTheProgramsReasonAndReloadStartsAfresh)
{
    form.Show();
    // The hidden label and the text box are changed before unloading so the later Load can show
    // that both come back as the table gives them.
    static_cast<Label&>(form.control("Hidden")).setVisible(true);
    form.syou(0).setText("12");
    form.Unload();
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(form.unloadModes, std::vector<qint16>{CloseReason::Program});

    form.Unload();
    // The reason list stays at one entry, so a second Unload raises no QueryUnload.
    EXPECT_EQ(form.unloadModes.size(), 1u) << "a window that is not loaded is left alone";

    form.Load();
    EXPECT_EQ(form.loads, 2);
    EXPECT_FALSE(form.control("Hidden").Visible()) << "a new load starts from the table";
    EXPECT_EQ(form.syou(0).Text(), QString());
}

TEST_F(FormTest, CloseBoxAsksQueryUnloadWithTheCloseBoxReasonThenUnloads)
{
    form.Show();
    // The close request is queued, and DoEvents lets it be handled before the checks.
    closeBox(form);
    DoEvents();
    EXPECT_EQ(form.unloadModes, std::vector<qint16>{CloseReason::CloseBox});
    EXPECT_FALSE(form.isLoaded());
}

// Each nested request is made and drained while the first QueryUnload is still running; only that
// first request may reach QueryUnload.
TEST_F(FormTest, CloseRequestsDuringQueryUnloadAreDroppedAndTheWindowStillUnloads)
{
    // A close key held down: requests keep coming while the first QueryUnload runs.
    form.onQueryUnload = [this] {
        for (int repeat = 0; repeat < 3; ++repeat) {
            closeBox(form);
            DoEvents();
            // A plain widget close, which the window reports as a close from another program
            // rather than the close box.
            form.widget()->close();
            DoEvents();
        }
    };
    form.Show();
    closeBox(form);
    DoEvents();
    EXPECT_EQ(form.unloadModes, std::vector<qint16>{CloseReason::CloseBox});
    EXPECT_FALSE(form.isLoaded());

    form.onQueryUnload = nullptr;
    form.Show();
    closeBox(form);
    DoEvents();
    // After reloading, the close box works again, so the dropped requests left nothing behind that
    // blocks the next close.
    EXPECT_EQ(form.unloadModes, (std::vector<qint16>{CloseReason::CloseBox, CloseReason::CloseBox}))
        << "a new load answers its close again";
}

TEST_F(FormTest, CloseFromAnotherProgramIsNeitherTheCloseBoxNorTheProgram)
{
    form.Show();
    form.widget()->close();
    DoEvents();
    EXPECT_EQ(form.unloadModes, std::vector<qint16>{CloseReason::OtherProgram});
}

TEST_F(FormTest, UnloadInsideAClickHandlerOfTheSameWindowIsSafe)
{
    // The window unloads from within its own button's click, and showing it afterwards must load
    // it again.
    form.Command1(0).onClick([this] { form.Unload(); });
    form.Show();
    click(form.Command1(0));
    EXPECT_FALSE(form.isLoaded());
    // Pending events are drained before showing again, so nothing queued by the unload is still
    // waiting.
    DoEvents();
    form.Show();
    EXPECT_TRUE(form.isLoaded());
}

TEST_F(FormTest, ControlArrayMembersReportTheirIndex)
{
    form.Show();
    click(form.Command1(1));
    click(form.Command1(0));
    EXPECT_EQ(form.clicks, (std::vector<qint16>{1, 0}));

    // Disabling Command1(1) must stop the harness click from reaching its handler, so the clicks
    // list stays at two.
    form.Command1(1).setEnabled(false);
    click(form.Command1(1));
    EXPECT_EQ(form.clicks.size(), 2u) << "a disabled button takes no clicks";
}

TEST_F(FormTest, KeyPressSeesEveryTypedKeyAndZeroKeepsItOut)
{
    form.Show();
    QWidget* box = form.syou(0).widget();
    typeText(form.syou(0), "172");
    pressKey(box, Qt::Key_Return);
    EXPECT_EQ(form.keys, (std::vector<qint16>{'1', '7', '2', 13}));
    // Both the control's Text and the underlying QLineEdit are checked, so the discarded key is
    // gone from both.
    EXPECT_EQ(form.syou(0).Text(), "12") << "the discarded 7 never reached the box";
    EXPECT_EQ(static_cast<QLineEdit*>(box)->text(), "12");

    pressKey(box, Qt::Key_Left);
    // The left arrow types no character, so the count stays at the four keys typed before.
    EXPECT_EQ(form.keys.size(), 4u) << "keys that type nothing raise no KeyPress";
}

TEST_F(FormTest, TabFollowsTheStoredTabIndexesAndTheFirstTakesTheFocus)
{
    form.Show();
    // Focus is only meaningful in an active window, so the test stops here if activation fails.
    ASSERT_TRUE(activate(form.widget()));
    EXPECT_EQ(QApplication::focusWidget(), form.syou(0).widget());
    // The chain follows tabIndex (syou 1, Command1(0) 2, Command1(1) 3), not the order of rows in
    // the table.
    EXPECT_EQ(form.syou(0).widget()->nextInFocusChain(), form.Command1(0).widget());
    EXPECT_EQ(form.Command1(0).widget()->nextInFocusChain(), form.Command1(1).widget());
}

TEST_F(FormTest, KeyDownReportsTheModifierBits)
{
    form.Show();
    QWidget* w = form.widget();
    pressKey(w, Qt::Key_A);
    pressKey(w, Qt::Key_A, Qt::ShiftModifier);
    pressKey(w, Qt::Key_A, Qt::ControlModifier);
    pressKey(w, Qt::Key_A, Qt::AltModifier);
    pressKey(w, Qt::Key_Shift);
    pressKey(w, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    // Shift is 1, Control 2 and Alt 4, and they add up: Control with Alt gives 6; pressing Shift
    // alone reports 1.
    EXPECT_EQ(form.keyDowns, (std::vector<qint16>{0, 1, 2, 4, 1, 6}));
}

TEST_F(FormTest, PaintingFollowsTheTableFromFrontToBack)
{
    form.Show();
    QWidget* w = form.widget();
    // Front covers pixels 150 to 189 across and 100 to 139 down, so (155, 105) lies on it rather
    // than on Back beneath.
    EXPECT_EQ(pixelAt(w, 155, 105), 0x0000FFu) << "the first listed label lies in front";
    // Back reaches 150 to 229 by 100 to 179, so (200, 150) is outside Front but inside Back.
    EXPECT_EQ(pixelAt(w, 200, 150), 0xFF0000u) << "the back label shows where the front one does not reach";
    // Hidden would cover 240 to 279 by 100 to 139; (250, 105) shows the window colour instead.
    EXPECT_EQ(pixelAt(w, 250, 105), 0xFFE0C0u) << "a hidden control paints nothing";
    // The bottom-right pixel of the 300 by 200 client area, where no control lies.
    EXPECT_EQ(pixelAt(w, 299, 199), 0xFFE0C0u);
}

TEST_F(FormTest, ExclusiveOrLineInTheBackColourRemovesTheBlackLineBeneath)
{
    form.Show();
    // For a line, width and height give its end point: both are 1500, or 100 pixels, so each line
    // is horizontal on row 100, ending at x 100 (xor) or x 60 (black).
    const QImage img = form.widget()->grab().toImage();
    // The black line runs from x 10 to 60 (end excluded) on row 100; the xor line from 10 to 100.
    for (int x = 10; x < 60; ++x)
        EXPECT_EQ(img.pixel(x, 100) & 0xFFFFFF, 0xFFE0C0u) << "x=" << x;
    // Xoring the back colour with itself gives 0, and xoring it with black gives the back colour,
    // which is why the two ranges differ.
    for (int x = 60; x < 100; ++x)
        EXPECT_EQ(img.pixel(x, 100) & 0xFFFFFF, 0x000000u) << "xor over the plain window gives black, x=" << x;
    EXPECT_EQ(img.pixel(100, 100) & 0xFFFFFF, 0xFFE0C0u) << "a line leaves out its end point";
}

TEST_F(FormTest, BackColorChangesTheWindowAtOnce)
{
    form.Show();
    form.setBackColor(0x123456);
    // The corner pixel shows the new colour straight after the setter, with no DoEvents in
    // between.
    EXPECT_EQ(pixelAt(form.widget(), 299, 199), 0x123456u);
    form.Unload();
    form.Load();
    // After Unload and Load the colour returns to the table's value, not the one set before.
    EXPECT_EQ(form.BackColor(), 0xFFE0C0u) << "a new load restores the designed colour";
}

TEST_F(FormTest, JapaneseLabelsRenderRealGlyphs)
{
    // control() returns a base reference; the cast relies on the table listing Words as a Label.
    auto& words = static_cast<Label&>(form.control("Words"));
    form.Show();
    // The Words label sits at 150, 2100 with size 1800 by 600, which is 10, 140 and 120 by 40
    // pixels, so only that label is compared.
    const QRect area(10, 140, 120, 40);
    const QImage a = form.widget()->grab(area).toImage();
    words.setCaption("い");
    const QImage i = form.widget()->grab(area).toImage();
    words.setCaption("");
    const QImage blank = form.widget()->grab(area).toImage();
    EXPECT_NE(a, blank) << "something is drawn";
    // A missing glyph is drawn as the same empty box whatever the character.
    EXPECT_NE(a, i) << "あ and い look different";
}

TEST_F(FormTest, ANumberWiderThanItsLabelStaysOnOneLine)
{
    form.Show();
    const QImage img = form.widget()->grab().toImage();
    const QRect r = form.control("Number").pixelRect();
    // The bounds start crossed (left at the right edge, right at the left edge), so with no ink
    // found both checks fail: 64 - 0 is not below 8.
    int inkLeft = r.right(), inkRight = r.left();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 96) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    // Three digits of 37 pixels fill the 65-pixel label; two would leave a third of it empty.
    EXPECT_LT(inkLeft - r.left(), 8);
    // The label is 975 / 15 = 65 pixels wide, so the ink has to reach within 8 pixels of both
    // edges.
    EXPECT_LT(r.right() - inkRight, 8);
}

TEST(FormTable, DuplicateControlFailsAtConstruction)
{
    // Both rows share a name and the default index, which the Form constructor must refuse before
    // any Load.
    static const ControlDesign twice[] = {
        {.kind = ControlKind::Label, .name = "Label1"},
        {.kind = ControlKind::Label, .name = "Label1"},
    };
    class Twice final : public Form {
    public:
        Twice() : Form(Window, twice) { }
    };
    EXPECT_THROW(Twice{}, std::logic_error);
}

TEST(FormTable, UnknownPictureFailsAtLoad)
{
    static const ControlDesign missing[] = {
        {.kind = ControlKind::Image, .name = "Image1", .text = "NoSuchForm.Image1(0)"},
    };
    class Missing final : public Form {
    public:
        Missing() : Form(Window, missing) { }
    };
    Missing form;
    EXPECT_THROW(form.Load(), std::runtime_error);
    EXPECT_FALSE(form.isLoaded());
}

TEST(FormEnd, QueryUnloadThatEndsTheProgramExitsWithStatusZero)
{
    // The block runs in a child process; End() inside QueryUnload has to exit with 0 before the
    // line that would exit with 3.
    EXPECT_EXIT(
        {
            TestForm form;
            form.onQueryUnload = [] { End(); };
            form.Show();
            closeBox(form);
            DoEvents();
            std::fprintf(stderr, "still running\n");
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FormEnd, AnErrorInAHandlerIsReportedAndEndsTheProgramWithAFailureStatus)
{
    // The exit code must be 1, and stderr must match the application name followed by the
    // handler's message; the closing exit(0) is reached only if the click does not end the
    // program.
    EXPECT_EXIT(
        {
            QCoreApplication::setApplicationName(QStringLiteral("fuwapomu")); // as the program names itself
            TestForm form;
            form.Command1(0).onClick([] { throw std::runtime_error("the handler broke"); });
            form.Show();
            click(form.Command1(0));
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "fuwapomu: the handler broke");
}

} // namespace

namespace {
// Each design face must resolve to the family paired with it, and a face of nullptr falls back to
// the same family as the first case.
TEST(Fonts, DesignFacesRenderWithTheFreeFontsOfTheDesktop)
{
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"Times New Roman", "Liberation Serif"},
        {nullptr, "IPAPGothic"},
    };
    for (const Case& c : cases) {
        const QFont font = makeFont({c.face, 19, true});
        // QFontInfo reports the family actually matched, not the one asked for, and the 19-pixel
        // size must survive that matching.
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(c.family)) << (c.face ? c.face : "default");
        EXPECT_EQ(QFontInfo(font).pixelSize(), 19);
    }
}
} // namespace
