// The weld overlay page in the settings view's sheet: the kind chosen from its picture, the edits
// each kind uses, the heights check, the geometry record written and read, and the outline asked of
// a page without a window, as the line-scan view does.
#include "PageHost.h"

#include "setora/pages/CCfgWeldOverlayPage.h"
#include "setora/pages/CWeldListbox.h"
#include "setora/pages/WeldPicture.h"

#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>

namespace {

using WeldRules::kKinds;

class WeldPage : public PageHost {
public:
    CCfgWeldOverlayPage* page = nullptr;
    // Tests set the geometry before calling this when they expect the edits to show it.
    void openPage() {
        page = new CCfgWeldOverlayPage;
        open({page});
    }
    UTFn12* geom() { return ctx()->GetGeometry(); }
    // The heights come in order from top to bottom: h1 is the upper, h0 the centre and h2 the
    // lower one, followed by the plate thickness.
    void setGeom(int kind, float h1, float h0, float h2, float h) {
        geom()->m_WeldKind = kind;
        geom()->m_WeldUpperHeight = h1;
        geom()->m_WeldCentreHeight = h0;
        geom()->m_WeldLowerHeight = h2;
        geom()->SetPlateThickness(h);
    }
};

// The position in this list is the dimension number passed to WeldRules::Uses, so the order must
// match the rules and the captions below.
const int kDimensionEdits[] = {CCfgWeldOverlayPage::IDC_UPPER,      CCfgWeldOverlayPage::IDC_CENTRE,
                               CCfgWeldOverlayPage::IDC_LOWER,      CCfgWeldOverlayPage::IDC_WIDTH,
                               CCfgWeldOverlayPage::IDC_ANGLE1,     CCfgWeldOverlayPage::IDC_ANGLE1 + 1,
                               CCfgWeldOverlayPage::IDC_ANGLE1 + 2, CCfgWeldOverlayPage::IDC_ANGLE1 + 3};

// The ids follow the order of the edits, not their own: lower is 12171 and width 12170, so sorting
// them would pair the wrong captions.
const int kDimensionCaptions[] = {12168, 12169, 12171, 12170, 12172, 12173, 12174, 12175};

} // namespace

TEST_F(WeldPage, TheChosenKindEnablesExactlyTheDimensionsItUses) {
    openPage();
    ASSERT_EQ(page->list()->count(), kKinds);
    for (int kind = 0; kind < kKinds; ++kind) {
        page->list()->SelectKind(kind);
        EXPECT_EQ(page->GetSelectedGeom(), kind);
        for (int d = 0; d < WeldRules::kDims; ++d) {
            EXPECT_EQ(edit(kDimensionEdits[d])->isEnabled(), WeldRules::Uses(kind, d)) << kind << " " << d;
            EXPECT_EQ(byId<QWidget>(page, kDimensionCaptions[d])->isEnabled(), WeldRules::Uses(kind, d))
                << kind << " " << d;
        }
        // Offset and thickness place and size the plate itself, so they stay enabled whatever the
        // kind.
        EXPECT_TRUE(edit(CCfgWeldOverlayPage::IDC_OFFSET)->isEnabled());
        EXPECT_TRUE(edit(CCfgWeldOverlayPage::IDC_THICKNESS)->isEnabled());
    }

    // Picked with the mouse, as the operator does.
    host.show();
    CWeldListbox* list = page->list();
    for (int kind : {8, 0, 12}) {
        QListWidgetItem* item = list->item(kind);
        // An item outside the visible part has a rectangle outside the viewport, and the click
        // would miss it. The kinds 8, 0 and 12 make the selection jump both ways through the list.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        EXPECT_EQ(page->GetSelectedGeom(), kind);
        for (int d = 0; d < WeldRules::kDims; ++d)
            EXPECT_EQ(edit(kDimensionEdits[d])->isEnabled(), WeldRules::Uses(kind, d)) << kind << " " << d;
    }
}

TEST_F(WeldPage, AppliedValuesGoToTheGeometryAndComeBack) {
    // The heights add up to the thickness: 30 + 10 + 20 = 60.
    setGeom(9, 30, 10, 20, 60);
    geom()->SetPlateWeldPosition(250);
    openPage();
    EXPECT_EQ(page->list()->GetSelectedKind(), 9);
    EXPECT_EQ(text(CCfgWeldOverlayPage::IDC_THICKNESS), QStringLiteral("60"));
    EXPECT_EQ(text(CCfgWeldOverlayPage::IDC_OFFSET), QStringLiteral("250"));
    // The test sets no angle, so 30 is what the geometry already held.
    EXPECT_EQ(text(CCfgWeldOverlayPage::IDC_ANGLE1), QStringLiteral("30"));

    page->list()->SelectKind(13);
    // 25.5 + 4.5 + 30 is again the thickness of 60, so the heights check lets the apply through.
    type(CCfgWeldOverlayPage::IDC_UPPER, QStringLiteral("25.5"));
    type(CCfgWeldOverlayPage::IDC_CENTRE, QStringLiteral("4.5"));
    type(CCfgWeldOverlayPage::IDC_LOWER, QStringLiteral("30"));
    type(CCfgWeldOverlayPage::IDC_WIDTH, QStringLiteral("3"));
    // The four angle edits have consecutive ids, and the edit at IDC_ANGLE1 + n belongs to
    // m_WeldAngle[n].
    type(CCfgWeldOverlayPage::IDC_ANGLE1 + 1, QStringLiteral("37.5"));
    byId<QCheckBox>(page, CCfgWeldOverlayPage::IDC_SKIP)->setChecked(true);
    apply();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(geom()->m_WeldKind, 13);
    EXPECT_TRUE(geom()->m_WeldDefined);
    EXPECT_EQ(geom()->m_WeldUpperHeight, 25.5f);
    EXPECT_EQ(geom()->m_WeldCentreHeight, 4.5f);
    EXPECT_EQ(geom()->m_WeldCentreWidth, 3.0f);
    EXPECT_EQ(geom()->m_WeldAngle[1], 37.5f);
    EXPECT_TRUE(geom()->m_WeldSkip);
    // The thickness was not typed, so the value shown on opening is written back unchanged.
    EXPECT_EQ(geom()->GetPlateThickness(), 60.0f);
    EXPECT_EQ(configures, 1);

    // Read back by a page of its own, as a saved set-up reopened.
    CUTContext copy = *ctx();
    CCfgWeldOverlayPage fresh;
    // The page is loaded straight from the geometry without being opened in a sheet, so its values
    // must not depend on its controls.
    fresh.LoadFromGeom(copy.GetGeometry());
    EXPECT_EQ(fresh.GetSelectedGeom(), 13);
    EXPECT_EQ(fresh.dims().upper, 25.5f);
    EXPECT_TRUE(fresh.GetSkip());
}

TEST_F(WeldPage, HeightsThatDoNotMakeUpTheThicknessAreRefusedWithTheirNames) {
    // The tolerance is one percent of the thickness, here 1. For kind 8, 40 + 20 + 39 = 99 is
    // accepted and 98.9 is not. Kind 10 leaves out the centre height, so 40 + 50 = 90 is refused
    // and the message names just the two heights it added.
    const struct {
        int kind;
        const char* lower;
        const char* shown; // null: accepted
    } cases[] = {
        {8, "39", nullptr},
        {8, "38.9",
         "The upper, centre and lower heights must add up to the plate thickness\n\nPlease correct and "
         "retry"},
        {10, "50",
         "The upper and lower heights must add up to the plate thickness\n\nPlease correct and retry"},
        {1, "0", nullptr}, // no heights used
    };
    for (const auto& c : cases) {
        // Kind 0 is stored first and no case selects it, so finding it afterwards proves that the
        // refused apply wrote nothing.
        setGeom(0, 0, 0, 0, 100);
        openPage();
        messages.clear();
        page->list()->SelectKind(c.kind);
        type(CCfgWeldOverlayPage::IDC_THICKNESS, QStringLiteral("100"));
        type(CCfgWeldOverlayPage::IDC_UPPER, QStringLiteral("40"));
        type(CCfgWeldOverlayPage::IDC_CENTRE, QStringLiteral("20"));
        type(CCfgWeldOverlayPage::IDC_LOWER, QString::fromLatin1(c.lower));
        // The count runs on through the cases, so a refusal is compared with its value just before
        // the apply.
        const int before = configures;
        apply();
        if (c.shown) {
            EXPECT_EQ(messages, QStringList{QString::fromLatin1(c.shown)}) << c.kind;
            EXPECT_EQ(geom()->m_WeldKind, 0) << "nothing written";
            EXPECT_EQ(configures, before);
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
            EXPECT_EQ(geom()->m_WeldKind, c.kind);
        }
        // Closing the sheet here makes the next case open a new page on the geometry it has just
        // set.
        sheet.reset();
    }
    // A number that cannot be read refuses the save as well.
    openPage();
    messages.clear();
    // The leading digits are not taken as 12; an entry that is not a number as a whole is refused.
    type(CCfgWeldOverlayPage::IDC_OFFSET, QStringLiteral("12,5mm"));
    apply();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please enter a number.")});
}

TEST_F(WeldPage, AKindFromAFileOutsideTheTableIsNoProfile) {
    // The heights add up to the thickness, so the kind number alone is the reason that no outline
    // is given.
    setGeom(42, 40, 20, 40, 100);
    openPage();
    EXPECT_EQ(page->list()->GetSelectedKind(), -1);
    float v[20];
    EXPECT_EQ(page->GetRWUVertices(v, 20), 0);
    EXPECT_FALSE(page->GetSelectedGeomInfo());
    for (int id : kDimensionEdits)
        EXPECT_FALSE(edit(id)->isEnabled()) << id;

    // Without a window, as the line-scan view builds it.
    CCfgWeldOverlayPage bare;
    bare.LoadFromGeom(geom());
    EXPECT_EQ(bare.GetRWUVertices(v, 396), 0);
    geom()->m_WeldKind = 8;
    // The page works on what it loaded last, so a kind changed in the geometry counts only after
    // loading again.
    bare.LoadFromGeom(geom());
    ASSERT_EQ(bare.GetRWUVertices(v, 396), 20);
    // Vertex i has its x at v[2 * i] and its y at v[2 * i + 1], with y counted downwards from the
    // top of the plate.
    EXPECT_EQ(v[7], 100.0f) << "vertex 3 at the bottom";
    EXPECT_EQ(v[3], 40.0f) << "vertex 1 at the upper height";
}

TEST(WeldPictures, EachKindHasAPictureOfItsOwn) {
    QSet<QByteArray> seen;
    for (int kind = 0; kind < kKinds; ++kind) {
        QImage image(WeldPicture::kWidth, WeldPicture::kHeight, QImage::Format_RGB32);
        // Filling first gives pixels that are not painted a fixed value; left unset, they could
        // make two equal pictures differ by chance.
        image.fill(Qt::black);
        QPainter p(&image);
        WeldPicture::draw(p, QRectF(0, 0, image.width(), image.height()), kind, Qt::white);
        // The painter is ended before the pixels are read, so that all its drawing has reached the
        // image.
        p.end();
        // A white corner on the black image shows that the drawing covers the background too.
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << kind;
        const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        EXPECT_FALSE(seen.contains(bytes)) << "kind " << kind << " looks like another";
        seen.insert(bytes);
    }
}
