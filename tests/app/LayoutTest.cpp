// Every window's table, held to what a layout must be: each control inside
// its window, and no two controls on top of each other unless the table says
// they lie so on purpose (a ring around a box, the mouth patch on the
// portrait, the sentence in its bubble). Lines are checked to stay inside;
// the word-mark's strokes and the bubbles' tails cross other things by design.

#include "demo/Demoform.h"
#include "drill/MainGamen.h"
#include "selection/SentakuGamen.h"

#include <QRect>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>

using namespace fuwapomu;

namespace {

QString nameOf(const ControlDesign& c)
{
    const QString name = QString::fromUtf8(c.name);
    return c.index >= 0 ? name + QStringLiteral("(%1)").arg(c.index) : name;
}

QSet<QString> namedOverlaps(const ControlDesign& c)
{
    const QStringList names = QString::fromUtf8(c.overlaps ? c.overlaps : "").split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(names.begin(), names.end());
}

QRect twipRect(const ControlDesign& c)
{
    if (c.kind == ControlKind::Line)
        return QRect(QPoint(std::min(c.left, c.width), std::min(c.top, c.height)),
            QPoint(std::max(c.left, c.width), std::max(c.top, c.height)));
    return QRect(c.left, c.top, c.width, c.height);
}

struct Layout {
    const char* name;
    Form& (*form)();
};

const Layout Layouts[] = {
    {"Demoform", []() -> Form& { return Demoform::instance(); }},
    {"SentakuGamen", []() -> Form& { return SentakuGamen::instance(); }},
    {"MainGamen", []() -> Form& { return MainGamen::instance(); }},
};

class WindowLayout : public testing::TestWithParam<Layout> { };

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

TEST_P(WindowLayout, EveryControlLiesInsideTheWindowAndApartFromTheOthersUnlessTheTableSaysOtherwise)
{
    const Form& form = GetParam().form();
    const QRect client(0, 0, form.design().clientWidth, form.design().clientHeight);
    std::vector<const ControlDesign*> rows;
    for (const auto& c : form.controls())
        rows.push_back(&c->design());
    ASSERT_FALSE(rows.empty());

    for (const ControlDesign* c : rows) {
        const QRect r = twipRect(*c);
        // A line from the left edge has its first point on it; a box ends before its right edge.
        const bool inside = c->kind == ControlKind::Line ? client.adjusted(0, 0, 1, 1).contains(r) : client.contains(r);
        EXPECT_TRUE(inside || c->outsideWindow) << nameOf(*c).toStdString() << " reaches outside the window";
        EXPECT_FALSE(inside && c->outsideWindow)
            << nameOf(*c).toStdString() << " is said to lie outside the window, but it is inside";
    }

    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = i + 1; j < rows.size(); ++j) {
            const ControlDesign& a = *rows[i];
            const ControlDesign& b = *rows[j];
            const bool said = namedOverlaps(a).contains(nameOf(b)) || namedOverlaps(b).contains(nameOf(a));
            const bool liesOverAll
                = namedOverlaps(a).contains(QStringLiteral("*")) || namedOverlaps(b).contains(QStringLiteral("*"));
            if (a.kind == ControlKind::Line || b.kind == ControlKind::Line) {
                EXPECT_FALSE(said) << "lines are not held apart: " << nameOf(a).toStdString() << " and "
                                   << nameOf(b).toStdString() << " need not be named";
                continue;
            }
            // A store wholly outside the window is never seen: it may lie anywhere.
            const bool overlap = twipRect(a).intersects(twipRect(b)) && twipRect(a).intersects(client)
                && twipRect(b).intersects(client);
            if (liesOverAll)
                continue;
            EXPECT_EQ(overlap, said) << nameOf(a).toStdString() << " and " << nameOf(b).toStdString()
                                     << (overlap ? " overlap, and the table does not say they may"
                                                 : " are said to overlap, but lie apart");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(App, WindowLayout, testing::ValuesIn(Layouts),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

} // namespace
