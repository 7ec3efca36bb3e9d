/*
 * Shows a colour table as a strip with a slider and lets the operator change single colours, fill
 * a range, or save and load the whole table. The slider's value is the current entry: pointing at
 * the strip moves it, and its change signal refreshes the colour and amplitude read-outs. Edits go
 * straight into the table, but the strip is painted from m_Palette, so a change to the table has
 * to be followed by BuildPalette. An application-wide event filter, installed in OnInitDialog,
 * supplies the strip's mouse handling and the slider's Enter key. The Fill check box switches a
 * click on the strip from editing a colour to picking an amplitude.
 */
#include "CCfgTofdColourPage.h"

#include "CCfgColourPage.h"
#include "CCfgColourRules.h"
#include "CCfgTofdColourRules.h"

#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgControlBuilder.h"

#include "outside/corvat/CUTContext.h"
#include "outside/widgora/CDlgCustomColor.h"
#include "platform/ColorRef.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

enum : int {
    IDC_START = 12055,
    IDC_END = 11565,
    IDC_SLIDER = 12019,
    IDC_STRIP = 12022,
    IDC_FILL = 12032,
    IDC_START_LABEL = 12033,
    IDC_END_LABEL = 12034,
    IDC_START_SPIN = 12035,
    IDC_END_SPIN = 12036,
    IDC_FILL_APPLY = 12031,
    IDC_FILL_GROUP = 12037,
    IDC_SAVE = 11967,
    IDC_LOAD = 11968,
    IDC_EDIT = 12026,
    IDC_RED = 12023,
    IDC_GREEN = 12024,
    IDC_BLUE = 12025,
    IDC_AMPLITUDE = 12028,
};

const StringTableRegistrar g_strings{
    {IDC_SLIDER, "Hit ENTER to edit the current colour or click using the mouse on the scale below"},
    {IDC_FILL_APPLY, "Construct a grey scale between the Start and End colours"},
    {IDC_FILL, "Enables the fields in the Scale box which allows a grayscale between to Start and End colours "
               "to be produced"},
    {IDC_SAVE, "Save the colour information to disk"},
    {IDC_LOAD, "Load the colour information from disk"},
};

// Sets the slider's range while there is no table: 0 to 127, with the slider disabled.
constexpr int kDefaultEntries = 128;

using Cfg::makeControl;

QPushButton* button(const QString& text, QWidget* parent, int id) {
    auto* b = makeControl<QPushButton>(text, parent, id);
    // Keeps Enter from pressing one of these buttons as the dialog's default.
    b->setAutoDefault(false);
    return b;
}

// The colour strip: a plain area the page paints and points at.
class ColourStrip : public QWidget {
public:
    ColourStrip(QWidget* parent, std::function<void()> paint) : QWidget(parent), m_paint(std::move(paint)) {
        // Without tracking, Qt reports moves only while a button is held, and the read-outs would
        // not follow the pointer.
        setMouseTracking(true);
        // A click on the strip must leave the focus where it is: in Fill mode OnEdit writes the
        // amplitude into whichever of the Start and End fields has the focus.
        setFocusPolicy(Qt::NoFocus);
        setMinimumSize(256, 32);
        setCursor(Qt::CrossCursor);
    }

protected:
    // The page's function opens a QPainter on this widget, which Qt allows only during its paint
    // event; repaints are therefore asked for with update.
    void paintEvent(QPaintEvent*) override { m_paint(); }

private:
    std::function<void()> m_paint;
};

// Hands another object's events to a function first.
class EventHook : public QObject {
public:
    EventHook(QObject* parent, std::function<bool(QObject*, QEvent*)> filter)
        : QObject(parent), m_filter(std::move(filter)) {}

protected:
    // True from the function ends the event's delivery; false lets it go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override { return m_filter(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_filter;
};

} // namespace

// The table may be null here; OnInitDialog then takes the context's. The page only points at the
// table and does not delete it.
CCfgTofdColourPage::CCfgTofdColourPage(UTFn9* table, QWidget* parent)
    : CCfgPropertyPage(IDD_TOFD_COLOUR_PAGE, parent), m_pTable(table) {
    setWindowTitle(QStringLiteral("Colour"));
    build();
}

// ---- Building the template -------------------------------------------------------------------------

void CCfgTofdColourPage::build() {
    m_slider = makeControl<QSlider>(this, IDC_SLIDER);
    m_slider->setOrientation(Qt::Horizontal);
    connect(m_slider, &QSlider::valueChanged, this, [this] { OnHScroll(); });
    m_strip = new ColourStrip(this, [this] { paintStrip(); });
    Cfg::setControlId(m_strip, IDC_STRIP);

    m_fillGroup = new QGroupBox(QStringLiteral("Colour Fill"), this);
    Cfg::setControlId(m_fillGroup, IDC_FILL_GROUP);
    // The check box is a child of the page, not of the group: OnScale disables the group with
    // everything in it, and the box must stay usable to enable it again.
    m_checkFill = makeControl<QCheckBox>(QStringLiteral("Fill"), this, IDC_FILL);
    m_editStart = makeControl<CEditFloat>(m_fillGroup, IDC_START);
    m_editEnd = makeControl<CEditFloat>(m_fillGroup, IDC_END);
    auto* fill = new QGridLayout(m_fillGroup);
    fill->addWidget(makeControl<QLabel>(QStringLiteral("Start"), m_fillGroup, IDC_START_LABEL), 0, 0);
    fill->addWidget(Cfg::editWithSpin(m_fillGroup, m_editStart, IDC_START_SPIN), 0, 1);
    fill->addWidget(makeControl<QLabel>(QStringLiteral("End"), m_fillGroup, IDC_END_LABEL), 1, 0);
    fill->addWidget(Cfg::editWithSpin(m_fillGroup, m_editEnd, IDC_END_SPIN), 1, 1);
    fill->addWidget(button(QStringLiteral("Apply"), m_fillGroup, IDC_FILL_APPLY), 0, 2, 2, 1);
    fill->setColumnStretch(3, 1);
    for (CEditFloat* e : {m_editStart, m_editEnd})
        e->setMaximumWidth(90);

    auto* info = new QGroupBox(QStringLiteral("Information"), this);
    auto* ig = new QGridLayout(info);
    m_red = makeControl<QLabel>(QString(), info, IDC_RED);
    m_green = makeControl<QLabel>(QString(), info, IDC_GREEN);
    m_blue = makeControl<QLabel>(QString(), info, IDC_BLUE);
    m_amplitude = makeControl<QLabel>(QString(), info, IDC_AMPLITUDE);
    int r = 0;
    for (auto [text, value] : {std::pair{"Red", m_red}, std::pair{"Green", m_green}, std::pair{"Blue", m_blue},
                               std::pair{"Amplitude", m_amplitude}}) {
        value->setMinimumWidth(60);
        ig->addWidget(new QLabel(QString::fromLatin1(text), info), r, 0);
        ig->addWidget(value, r++, 1);
    }

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_checkFill);
    left->addWidget(m_fillGroup);
    middle->addLayout(left);
    middle->addWidget(info);
    auto* files = new QVBoxLayout;
    files->addWidget(button(QStringLiteral("EditCol"), this, IDC_EDIT));
    files->addWidget(button(QStringLiteral("Save..."), this, IDC_SAVE));
    files->addWidget(button(QStringLiteral("Load..."), this, IDC_LOAD));
    files->addStretch();
    middle->addLayout(files);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button(QStringLiteral("Apply"), this, int(Cfg::IdApplyNow)));
    buttons->addWidget(button(QStringLiteral("Close"), this, int(Cfg::IdClose)));

    auto* v = new QVBoxLayout(this);
    v->addWidget(m_slider);
    v->addWidget(m_strip);
    v->addLayout(middle);
    v->addLayout(buttons);
    v->addStretch();
}

// ---- Table, palette and indexes ------------------------------------------------------------------------

int CCfgTofdColourPage::entries() const {
    // Gives 0 without a table, so a test of the count also guards the table pointer in the methods
    // that use it.
    return m_pTable ? m_pTable->GetNumEntries() : 0;
}

void CCfgTofdColourPage::SetColourTable(UTFn9* table) {
    m_pTable = table;
    BuildPalette(nullptr);
    const int n = m_pTable ? m_pTable->GetNumEntries() : kDefaultEntries;
    // A smaller range can move the slider's value and so fire its signal. Signals are held back
    // here, and the read-outs are refreshed once at the end.
    const QSignalBlocker block(m_slider);
    m_slider->setRange(0, std::max(n - 1, 0));
    m_slider->setEnabled(entries() > 0);
    showInformation();
}

// Copies the table's colours into the given palette, or into the page's own for null. Without a
// table nothing is touched and the result is FALSE.
BOOL CCfgTofdColourPage::BuildPalette(CPalette* palette) {
    if (!m_pTable)
        return FALSE;
    CPalette& target = palette ? *palette : m_Palette;
    std::vector<COLORREF> colours = target.Entries();
    if (colours.empty())
        colours.push_back(0);
    const int n = m_pTable->GetNumEntries();
    // Palette entries below the offset keep their colours. With 128 colours and an offset of 10
    // the palette gets 138 entries, and table colour 0 lands at entry 10. A negative offset counts
    // as 0.
    const int offset = std::max(m_pTable->GetPaletteOffset(), 0);
    colours.resize(size_t(n + offset), 0);
    for (int i = 0; i < n; ++i)
        colours[size_t(i + offset)] = m_pTable->GetColorRef(i);
    target.SetEntries(std::move(colours));
    m_strip->update();
    return TRUE;
}

// The reference is to one member that the next call overwrites, so a caller needing two texts at
// once has to copy the first.
const QString& CCfgTofdColourPage::GetAmpText(int i) {
    m_ampText = TofdColourRules::ampText(i, entries());
    return m_ampText;
}

int CCfgTofdColourPage::GetIndex(float amplitude) const {
    return TofdColourRules::indexOf(amplitude, entries());
}

int CCfgTofdColourPage::GetIndex(const QString& text) const {
    return TofdColourRules::indexOf(text, entries());
}

// The point is in the page's coordinates, as is the strip's geometry. Right and bottom are built
// from the width and height because QRect's own right() and bottom() lie one pixel short of them.
int CCfgTofdColourPage::GetIndex(CPoint p) const {
    const QRect r = m_strip->geometry();
    return TofdColourRules::indexAt(p.x, p.y, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(),
                                    entries());
}

// ---- Painting and pointing -----------------------------------------------------------------------------

void CCfgTofdColourPage::paintStrip() {
    QPainter p(m_strip);
    const int n = entries();
    const int w = m_strip->width();
    if (n <= 0) {
        p.fillRect(m_strip->rect(), palette().color(QPalette::Window));
        return;
    }
    // The offset must be worked out as in BuildPalette, or the strip shows the wrong entries.
    const int offset = std::max(m_pTable->GetPaletteOffset(), 0);
    for (int i = 0; i < n; ++i) {
        // Each cell ends where the next begins, so rounding leaves no gaps. For 128 entries on 300
        // pixels the first cells span 0 to 2, 2 to 4 and 4 to 7. The 64-bit product cannot
        // overflow.
        const int x0 = int(qint64(i) * w / n), x1 = int(qint64(i + 1) * w / n);
        p.fillRect(QRect(x0, 0, x1 - x0, m_strip->height()), colorRefToQColor(m_Palette.GetEntry(i + offset)));
    }
}

// Moves the slider to the entry under a point given in the strip's coordinates; the slider's
// signal then updates the read-outs. A negative index means no entry was hit, and the slider stays
// put.
int CCfgTofdColourPage::pointAt(const QPoint& stripPoint) {
    const int i = GetIndex(CPoint(m_strip->mapTo(this, stripPoint)));
    if (i >= 0)
        m_slider->setValue(i);
    return i;
}

// Sees the events of the whole application, so each branch first checks which object they are for.
// Whatever is not handled here returns false and goes its normal way.
bool CCfgTofdColourPage::filterEvent(QObject* watched, QEvent* event) {
    if (watched == m_strip && entries() > 0) {
        if (event->type() == QEvent::MouseMove) {
            pointAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The slider is moved first because OnEdit works on the slider's entry, not on the
            // mouse position.
            if (pointAt(static_cast<QMouseEvent*>(event)->position().toPoint()) >= 0)
                OnEdit();
            return true;
        }
    }
    if (watched == m_slider && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnEdit();
            // Consuming the key keeps the sheet from applying the settings on the same Enter.
            return true;
        }
    }
    return false;
}

// Reads the colour from the table itself, not from m_Palette. Without entries the labels are
// cleared, since the slider's value then stands for no colour.
void CCfgTofdColourPage::showInformation() {
    if (entries() <= 0) {
        for (QLabel* l : {m_red, m_green, m_blue, m_amplitude})
            l->clear();
        return;
    }
    const int i = m_slider->value();
    const COLORREF c = m_pTable->GetColorRef(i);
    m_amplitude->setText(GetAmpText(i) + QLatin1Char('%'));
    m_red->setText(QString::asprintf("%d", GetRValue(c)));
    m_green->setText(QString::asprintf("%d", GetGValue(c)));
    m_blue->setText(QString::asprintf("%d", GetBValue(c)));
}

CCfgTofdColourPage::~CCfgTofdColourPage() {
    // Deleting the children sends events through the application filter, which would reach this page
    // after its own destructor ran.
    delete m_pKeyHook;
}

// ---- Initialisation and commands ------------------------------------------------------------------------

BOOL CCfgTofdColourPage::OnInitDialog() {
    CCfgPropertyPage::OnInitDialog();
    // Installed after the sheet's, so seen before the sheet's key rules (which take Enter for Apply).
    delete m_pKeyHook;
    // The hook is a new object for every initialisation, the former one having been deleted, so an
    // event is never filtered twice by this page.
    m_pKeyHook = new EventHook(this, [this](QObject* w, QEvent* e) { return filterEvent(w, e); });
    qApp->installEventFilter(m_pKeyHook);
    for (CEditFloat* e : {m_editStart, m_editEnd}) {
        e->Init(-100, 100, 1, 10);
        e->SetDP(1);
    }
    if (!m_pTable) {
        // A table given to the constructor or through SetColourTable takes precedence over the
        // context's.
        if (CUTContext* ctx = GetUTContextPtr())
            m_pTable = ctx->GetTofdColourTable();
    }
    // The range has to be set before the slider is placed below.
    SetColourTable(m_pTable);
    // m_bFill carries the operator's last choice over to a renewed initialisation; OnScale then
    // enables or disables the group to match.
    m_checkFill->setChecked(m_bFill);
    OnScale();
    m_slider->setValue(0);
    // Called explicitly because setValue sends no signal when the slider is already at 0.
    showInformation();
    return TRUE;
}

BOOL CCfgTofdColourPage::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked && control) {
        switch (int(id)) {
        case IDC_EDIT:
            OnEdit();
            return TRUE;
        case IDC_FILL_APPLY:
            OnFill();
            return TRUE;
        case IDC_FILL:
            OnScale();
            return TRUE;
        case IDC_LOAD:
            OnLoad();
            return TRUE;
        case IDC_SAVE:
            OnSave();
            return TRUE;
        default:
            break;
        }
    }
    // Apply, Close and everything that is not a click on this page's own controls is left to the
    // base class.
    return CCfgPropertyPage::OnCommand(id, code, control);
}

void CCfgTofdColourPage::OnHScroll() {
    showInformation();
}

// Acts on the slider's entry in one of two ways. In Fill mode it copies the entry's amplitude into
// the focused Start or End field, and does nothing if neither has the focus. Otherwise it opens
// the colour dialog.
void CCfgTofdColourPage::OnEdit() {
    if (entries() <= 0)
        return;
    m_bFill = m_checkFill->isChecked();
    const int i = m_slider->value();
    if (m_bFill) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == m_editStart || focus == m_editEnd)
            static_cast<CEditFloat*>(focus)->setText(GetAmpText(i));
        return;
    }
    const COLORREF before = m_pTable->GetColorRef(i);
    CDlgCustomColor dlg(before, window());
    dlg.SetTitle(QString::asprintf("Edit Colour of %s%%", GetAmpText(i).toUtf8().constData()));
    // The table is written only for an accepted and really different colour. It then changes at
    // once, without waiting for Apply, and the palette and read-outs are brought into line.
    if (dlg.DoModal() == IDOK && dlg.GetColor() != before) {
        m_pTable->SetColorRef(i, dlg.GetColor());
        BuildPalette(nullptr);
        showInformation();
    }
}

void CCfgTofdColourPage::OnScale() {
    // The single place where the check box, m_bFill and the group's state are brought together;
    // call it after setting the box from code.
    m_bFill = m_checkFill->isChecked();
    m_fillGroup->setEnabled(m_bFill);
}

void CCfgTofdColourPage::OnFill() {
    if (entries() <= 0)
        return;
    float start = 0, end = 0;
    if (!m_editStart->Get(&start, 1) || !m_editEnd->Get(&end, 1))
        return;
    // Start and End may be entered in either order: 60 and -20 give the index of -20 as the first
    // and that of 60 as the last.
    const int first = GetIndex(std::min(start, end));
    const int last = GetIndex(std::max(start, end));
    m_pTable->ColourScale(first, last);
    BuildPalette(nullptr);
    // Fill mode ends with the fill, so the next click on the strip edits a colour again.
    m_checkFill->setChecked(false);
    OnScale();
    showInformation();
}

void CCfgTofdColourPage::OnSave() {
    FileDialogCall call = ColourRules::paletteFileDialog("Save Palette", false);
    // A cancelled dialog ends the command without a message; only a failed write is reported.
    if (!runFileDialog(call))
        return;
    if (!CCfgColourPage::SavePalette(call.fileName, m_pTable))
        messageBox(QStringLiteral("Error saving palette"), MB_OK | MB_ICONEXCLAMATION);
}

void CCfgTofdColourPage::OnLoad() {
    FileDialogCall call = ColourRules::paletteFileDialog("Load Palette", true);
    if (!runFileDialog(call))
        return;
    if (!CCfgColourPage::LoadPalette(call.fileName, m_pTable)) {
        // After a failed load the slider, palette and read-outs are not refreshed.
        messageBox(QStringLiteral("Error loading palette or it is not compatible with current palette type"), MB_OK);
        return;
    }
    // The count may have changed: the slider follows the table.
    SetColourTable(m_pTable);
    // Keeps the slider within the loaded table: from 127 it ends at 63 if the new table has 64
    // entries. The inner limit of 0 covers an empty table, whose last index would be -1.
    m_slider->setValue(std::min(m_slider->value(), std::max(entries() - 1, 0)));
}
