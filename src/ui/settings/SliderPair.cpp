/*
 * Keeps a slider, an edit box and one numeric field in step, in two forms: CDblSldrPair writes a
 * double through a pointer and maps its range onto slider positions 0..SLIDER_STEPS, while
 * CIntSldrPair reads and writes through a getter and a setter and uses the range itself as slider
 * positions. Init must succeed first, since every handler returns early while no field is bound.
 * Each programmatic slider or text change is wrapped in m_bPushing, so the valueChanged it may
 * fire is ignored instead of writing a rounded value back into the field. Each user change that is
 * taken ends with Changed.
 */
#include "SliderPair.h"

#include "base/CLocale.h"
#include "base/MessageBox.h"

#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The largest magnitude CIntSldrPair::Init accepts for either bound.
constexpr int INT_SLIDER_LIMIT = 32000;

// A format must start with '%' and end with the conversion the pair stores.
bool FormatEndsWith(const QString& szFormat, QChar c) {
    // For example "%6.2f" passes for 'f' and "%d" for 'd'; what lies between is not checked.
    return szFormat.startsWith('%') && szFormat.endsWith(c);
}

} // namespace

// std::from_chars reads in the C locale whatever the user's locale and refuses a leading '+',
// which is therefore skipped. It parses only the leading number, so "1.5x" gives 1.5. isfinite
// turns away the "inf" and "nan" that from_chars would accept, and empty text or a lone "-" fails.
bool ParseLeadingReal(const QString& szText, double& d) {
    QByteArray s = szText.trimmed().toLatin1();
    // So "0,5" reads as 0.5.
    s.replace(',', '.');
    const char* p = s.constData();
    const char* pEnd = p + s.size();
    if (p != pEnd && *p == '+') ++p;
    const auto res = std::from_chars(p, pEnd, d);
    return res.ec == std::errc() && std::isfinite(d);
}

CDblSldrPair::CDblSldrPair(QSlider* pSlider, QLineEdit* pEdit, QObject* pParent)
    : QObject(pParent), m_pSlider(pSlider), m_pEdit(pEdit) {
    connect(m_pSlider, &QSlider::valueChanged, this, &CDblSldrPair::OnSliderMoved);
    connect(m_pEdit, &QLineEdit::textEdited, this, &CDblSldrPair::OnEditChange);
    connect(m_pEdit, &QLineEdit::editingFinished, this, &CDblSldrPair::OnEditKillFocus);
}

bool CDblSldrPair::Init(double* pVal, double dMin, double dMax, const char* pszFormat,
                        bool bInverted) {
    // A null format keeps the one already set, "%6.2f" by default.
    if (pszFormat) m_szFormat = QString::fromLatin1(pszFormat);
    if (!pVal) return WalertBox(MB_ICONEXCLAMATION, "Dsp1 : pVal==NULL"), false;
    // Written as !(dMax > dMin) so that NaN bounds fail as well as an empty or reversed range.
    if (!(dMax > dMin))
        return WalertBox(MB_ICONEXCLAMATION, "Dsp5 : %6.3f <= %6.3f ", dMax, dMin), false;
    if (!m_szFormat.startsWith('%'))
        return WalertBox(MB_ICONEXCLAMATION, "Dsp6 : Format=<%s>", m_szFormat.toLatin1().data()),
               false;
    if (!FormatEndsWith(m_szFormat, 'f'))
        return WalertBox(MB_ICONEXCLAMATION, "Dsp:Format=<%s>", m_szFormat.toLatin1().data()),
               false;
    m_pVal = pVal;
    m_dMin = dMin, m_dMax = dMax;
    m_bInverted = bInverted;
    // setRange may move the slider's current value and fire valueChanged; with m_pVal already
    // bound, the guard keeps that from overwriting the field before Show displays it.
    m_bPushing = true;
    m_pSlider->setRange(0, SLIDER_STEPS);
    m_pSlider->setPageStep(SLIDER_STEPS / 10);
    m_pSlider->setSingleStep(SLIDER_STEPS / 100);
    m_bPushing = false;
    Show(*m_pVal);
    return true;
}

QString CDblSldrPair::Format(double d) const {
    return QString::fromStdString(CFormatString(m_szFormat.toLatin1().constData(), d)).trimmed();
}

int CDblSldrPair::PositionOf(double d) const {
    // Truncates toward zero; with range 0..2, d = 0.5 gives 0.5 * 10000 / 2 = 2500, or 7500 when
    // inverted.
    const int p = static_cast<int>((d - m_dMin) * SLIDER_STEPS / (m_dMax - m_dMin));
    return m_bInverted ? SLIDER_STEPS - p : p;
}

void CDblSldrPair::Show(double d) {
    m_bPushing = true;
    // Only the slider position is clamped; the text shows d as given, so an out-of-range field
    // value stays visible until the user edits it.
    m_pSlider->setValue(PositionOf(std::clamp(d, m_dMin, m_dMax)));
    m_pEdit->setText(Format(d));
    m_bPushing = false;
}

void CDblSldrPair::SetVal(double d) {
    if (!m_pVal) return;
    d = std::clamp(d, m_dMin, m_dMax);
    *m_pVal = d;
    Show(d);
    emit Changed();
}

double CDblSldrPair::GetVal() const {
    if (!m_pVal) {
        WalertBox(MB_ICONEXCLAMATION, "GetVal on empty double slider pair");
        return 0.0;
    }
    return *m_pVal;
}

void CDblSldrPair::OnSliderMoved(int iPos) {
    if (m_bPushing || !m_pVal) return;
    // On an inverted slider, position 0 gives q = 10000 and so the maximum. The factor 0.0001 is
    // one slider step: with range 0..2, q = 2500 gives 0.5.
    const int q = m_bInverted ? SLIDER_STEPS - iPos : iPos;
    // The ends of the slider are the ends of the range exactly.
    const double d = q >= SLIDER_STEPS ? m_dMax : m_dMin + (m_dMax - m_dMin) * q * 0.0001;
    *m_pVal = d;
    m_bPushing = true;
    m_pEdit->setText(Format(d));
    m_bPushing = false;
    emit Changed();
}

void CDblSldrPair::OnEditChange() {
    if (m_bPushing || !m_pVal) return;
    double d;
    // Half-typed text ("-", ".") leaves the value as it is.
    if (!ParseLeadingReal(m_pEdit->text(), d)) return;
    d = std::clamp(d, m_dMin, m_dMax);
    m_bPushing = true;
    // The guard keeps the quantised position from being written back over the exact typed value;
    // the text stays as typed.
    m_pSlider->setValue(PositionOf(d));
    m_bPushing = false;
    *m_pVal = d;
    emit Changed();
}

void CDblSldrPair::OnEditKillFocus() {
    if (!m_pVal) return;
    // Reparses the final text; if it is unreadable, the field keeps its last good value, and the
    // text is rewritten from that value either way.
    OnEditChange();
    m_bPushing = true;
    m_pEdit->setText(Format(*m_pVal));
    m_bPushing = false;
}

CIntSldrPair::CIntSldrPair(QSlider* pSlider, QLineEdit* pEdit, QObject* pParent)
    : QObject(pParent), m_pSlider(pSlider), m_pEdit(pEdit) {
    connect(m_pSlider, &QSlider::valueChanged, this, &CIntSldrPair::OnSliderMoved);
    connect(m_pEdit, &QLineEdit::textEdited, this, &CIntSldrPair::OnEditChange);
    connect(m_pEdit, &QLineEdit::editingFinished, this, &CIntSldrPair::OnEditKillFocus);
}

bool CIntSldrPair::Init(PFNGet pfnGet, PFNSet pfnSet, int iMin, int iMax, const char* pszFormat) {
    if (pszFormat) m_szFormat = QString::fromLatin1(pszFormat);
    if (!pfnGet || !pfnSet)
        return WalertBox(MB_ICONEXCLAMATION, "USP m_piVal (%p) error.\nm_iMin=%d, m_iMax=%d",
                         static_cast<void*>(nullptr), iMin, iMax),
               false;
    if (iMin >= iMax)
        return WalertBox(MB_ICONEXCLAMATION, "USP : min max errors : \n%d <= %d ", iMax, iMin),
               false;
    if (iMin < -INT_SLIDER_LIMIT || iMax > INT_SLIDER_LIMIT)
        return WalertBox(MB_ICONEXCLAMATION,
                         "USP : min(%d) max(%d) out of 16 bit slider range : \n", iMin, iMax),
               false;
    if (!FormatEndsWith(m_szFormat, 'd'))
        return WalertBox(MB_ICONEXCLAMATION, "Cisp::USP : Format error: <%s>",
                         m_szFormat.toLatin1().data()),
               false;
    m_pfnGet = std::move(pfnGet);
    m_pfnSet = std::move(pfnSet);
    m_iMin = iMin, m_iMax = iMax;
    // The slider gets the clamped value, but the text shows the value as read, even out of range.
    const long long ll = m_pfnGet();
    m_bPushing = true;
    m_pSlider->setRange(iMin, iMax);
    // A range of 0..5 gives 5 / 10 = 0, raised to a page step of 1.
    m_pSlider->setPageStep(std::max(1, (iMax - iMin) / 10));
    m_pSlider->setValue(static_cast<int>(std::clamp<long long>(ll, iMin, iMax)));
    m_pEdit->setText(QString::fromStdString(
        CFormatString(m_szFormat.toLatin1().constData(), static_cast<int>(ll))));
    m_bPushing = false;
    return true;
}

void CIntSldrPair::SetVal(long long ll) {
    if (!m_pfnSet) return;
    // The clamped value is what the setter receives and what both widgets show.
    ll = std::clamp<long long>(ll, m_iMin, m_iMax);
    m_pfnSet(ll);
    m_bPushing = true;
    m_pSlider->setValue(static_cast<int>(ll));
    m_pEdit->setText(QString::fromStdString(
        CFormatString(m_szFormat.toLatin1().constData(), static_cast<int>(ll))));
    m_bPushing = false;
    emit Changed();
}

long long CIntSldrPair::GetVal() const {
    if (!m_pfnGet) {
        WalertBox(MB_ICONEXCLAMATION, "GetIntVal on empty Int Slider Pair");
        return 0;
    }
    return m_pfnGet();
}

void CIntSldrPair::OnSliderMoved(int iPos) {
    if (m_bPushing || !m_pfnSet) return;
    // The slider's range is the value range, so the position is the value.
    m_pfnSet(iPos);
    m_bPushing = true;
    m_pEdit->setText(
        QString::fromStdString(CFormatString(m_szFormat.toLatin1().constData(), iPos)));
    m_bPushing = false;
    emit Changed();
}

void CIntSldrPair::OnEditChange() {
    if (m_bPushing || !m_pfnSet) return;
    const QString szText = m_pEdit->text().trimmed();
    // Empty text counts as the minimum.
    long long ll = m_iMin;
    if (!szText.isEmpty()) ll = CAtoi(szText.toLatin1().constData());
    ll = std::clamp<long long>(ll, m_iMin, m_iMax);
    m_bPushing = true;
    m_pSlider->setValue(static_cast<int>(ll));
    m_bPushing = false;
    // The slider is moved first under the guard, so its valueChanged cannot call the setter a
    // second time.
    m_pfnSet(ll);
    emit Changed();
}

void CIntSldrPair::OnEditKillFocus() {
    if (!m_pfnSet) return;
    // Rewrites the text from the getter, so it shows the stored, clamped value in the pair's
    // format.
    OnEditChange();
    m_bPushing = true;
    m_pEdit->setText(QString::fromStdString(
        CFormatString(m_szFormat.toLatin1().constData(), static_cast<int>(m_pfnGet()))));
    m_bPushing = false;
}
