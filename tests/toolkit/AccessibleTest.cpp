// What assistive technology sees of a window: painted labels and named
// pictures in the accessible tree with their roles and names, named text
// boxes, and a label's text as it is now. The events that announce a change
// need the desktop's accessibility bus, which the offscreen platform has not:
// tests/app/accessibility_test.py reads them from the real program.

#include "toolkit/Form.h"

#include "support/Harness.h"

#include <QAccessible>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

using namespace fuwapomu;
using namespace fuwapomu::test;

namespace {

// Client size 4500 by 3000 twips. The Store image's top at 3600 lies below that area.
const FormDesign Window = {
    .name = "ReaderForm",
    .caption = "読み上げ",
    .clientWidth = 4500,
    .clientHeight = 3000,
    .backColor = 0xFFFFC0,
    .border = BorderStyle::FixedSingle,
    .icon = "",
};

// The layout table keeps one control to a row or two.
// clang-format off
const ControlDesign Controls[] = {
    {.kind = ControlKind::CommandButton, .name = "Command1", .left = 150, .top = 150, .width = 1200, .height = 450,
     .text = "答える"},
    {.kind = ControlKind::TextBox, .name = "syou", .index = 0, .left = 1500, .top = 150, .width = 900,
     .height = 450, .accessibleName = "商"},
    // A transparent label behind the button and the box.
    {.kind = ControlKind::Label, .name = "Speech", .left = 0, .top = 0, .width = 4500, .height = 900,
     .text = "こんにちは", .transparent = true},
    {.kind = ControlKind::Label, .name = "Hint", .left = 150, .top = 1200, .width = 1800, .height = 600,
     .visible = false},
    {.kind = ControlKind::Image, .name = "Face", .left = 2400, .top = 1200, .width = 900, .height = 900,
     .accessibleName = "ぴ～ぴ"},
    {.kind = ControlKind::Image, .name = "Store", .left = 2400, .top = 3600, .width = 900, .height = 900},
};
// clang-format on

class ReaderForm final : public Form {
public:
    // Command1, Speech and Hint are bound by their names in the table, while syou, Face and Store
    // are reached only through the accessible tree.
    ReaderForm()
        : Form(Window, Controls),
          Command1(single<CommandButton>("Command1")),
          Speech(single<Label>("Speech")),
          Hint(single<Label>("Hint"))
    {
        Command1.onClick([this] { ++clicks; });
    }
    CommandButton& Command1;
    Label& Speech;
    Label& Hint;
    int clicks = 0;
};

// One direct child of the window in the accessible tree: its role, its name and whether it reports
// itself invisible.
struct Seen {
    QAccessible::Role role;
    QString name;
    bool invisible;
};

// Only the window's direct accessible children are read, not deeper levels.
std::vector<Seen> tree(QWidget* window)
{
    std::vector<Seen> seen;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        seen.push_back({child->role(), child->text(QAccessible::Name), bool(child->state().invisible)});
    }
    return seen;
}

// Returns the first child with that role and name, or null.
const Seen* find(const std::vector<Seen>& seen, QAccessible::Role role, const QString& name)
{
    for (const Seen& s : seen)
        if (s.role == role && s.name == name)
            return &s;
    return nullptr;
}

class AccessibleTest : public ::testing::Test {
protected:
    // Each test starts with the window shown, and TearDown unloads it again.
    void SetUp() override { form.Show(); }
    void TearDown() override { unloadAll({&form}); }
    ReaderForm form;
};

TEST_F(AccessibleTest, LabelsNamedPicturesAndNamedBoxesAreInTheTree)
{
    const std::vector<Seen> seen = tree(form.widget());
    EXPECT_TRUE(find(seen, QAccessible::PushButton, QStringLiteral("答える")));
    EXPECT_TRUE(find(seen, QAccessible::EditableText, QStringLiteral("商")));
    EXPECT_TRUE(find(seen, QAccessible::StaticText, QStringLiteral("こんにちは")));
    EXPECT_TRUE(find(seen, QAccessible::Graphic, QStringLiteral("ぴ～ぴ")));
    // Face and Store are both images but only Face has an accessible name, so exactly one Graphic
    // must appear.
    int pictures = 0;
    for (const Seen& s : seen)
        pictures += s.role == QAccessible::Graphic;
    EXPECT_EQ(pictures, 1) << "a picture without a name (a frame store) is not shown to the reader";
    // Hint has no text in the table, so the hidden label is found by its empty name.
    const Seen* hint = find(seen, QAccessible::StaticText, QString());
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->invisible) << "a hidden label is hidden from the reader too";

    // The tree is read again after the change, since `seen` is a snapshot.
    form.Hint.setCaption(QStringLiteral("ヒント"));
    form.Hint.setVisible(true);
    const std::vector<Seen> after = tree(form.widget());
    const Seen* shown = find(after, QAccessible::StaticText, QStringLiteral("ヒント"));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->invisible);
}

TEST_F(AccessibleTest, TheReaderReadsTheCaptionALabelHasNowWithItsLineBreak)
{
    // The caption uses CR LF, while the accessible name and text carry a lone LF.
    form.Speech.setCaption(QStringLiteral("そうです！\r\nよくできました。"));
    const QString said = QStringLiteral("そうです！\nよくできました。");

    QAccessibleInterface* speech = nullptr;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(form.widget());
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->role() == QAccessible::StaticText && root->child(i)->text(QAccessible::Name) == said)
            speech = root->child(i);
    ASSERT_TRUE(speech) << "the label's name follows its caption";
    ASSERT_TRUE(speech->textInterface());
    QAccessibleTextInterface* text = speech->textInterface();
    // The text is 5 characters, then the line feed at index 5, then 8 more: 14 in all.
    EXPECT_EQ(text->characterCount(), said.size());
    EXPECT_EQ(text->text(0, text->characterCount()), said);
    EXPECT_EQ(text->text(5, 6), QStringLiteral("\n"));
    EXPECT_EQ(speech->rect().size(), form.Speech.pixelRect().size()) << "a reader's magnifier finds it where it is";
}

TEST_F(AccessibleTest, TheMouseReachesTheWindowThroughLabelsAndPictures)
{
    // The window's surface takes the hover for the pictures' tool tips, and
    // the buttons lie above every label.
    for (const char* name : {"Speech", "Face"}) {
        // A point 5 pixels inside the bottom-right corner lies clear of the button and the box. A
        // null result there therefore means the label or picture itself does not take the mouse.
        const QRect r = form.control(QString::fromLatin1(name)).pixelRect();
        const QPoint inside(r.right() - 5, r.bottom() - 5);
        EXPECT_EQ(form.widget()->childAt(inside), nullptr) << name;
    }
    QWidget* button = form.Command1.widget();
    // The button's centre lies inside the Speech label's area, yet childAt finds the button, so
    // the button is stacked above the label.
    EXPECT_EQ(form.widget()->childAt(button->geometry().center()), button);
}

} // namespace
