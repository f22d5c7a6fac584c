// A slider bound to an edit box and to one numeric field of an effect. The
// real pair's slider runs 0..10000 over its range; the integer pair's slider
// runs over the range itself. Typing clamps and moves the slider but leaves
// the text alone until the edit box loses focus, when it is rewritten in the
// pair's format.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QSlider;

class CDblSldrPair : public QObject {
    Q_OBJECT
public:
    static constexpr int SLIDER_STEPS = 10000;

    CDblSldrPair(QSlider* pSlider, QLineEdit* pEdit, QObject* pParent = nullptr);

    // Binds the field; false (after a message) when the range or format is
    // unusable. The field keeps its value: it changes only when the user moves
    // the slider or types.
    bool Init(double* pVal, double dMin, double dMax, const char* pszFormat = "%6.2f",
              bool bInverted = false);
    // Clamps, stores and shows the value.
    void SetVal(double d);
    double GetVal() const;
    double Min() const { return m_dMin; }
    double Max() const { return m_dMax; }
    QString Format(double d) const;

signals:
    void Changed();

private:
    void OnSliderMoved(int iPos);
    void OnEditChange();
    void OnEditKillFocus();
    int PositionOf(double d) const;
    void Show(double d);

    double* m_pVal = nullptr;
    QSlider* m_pSlider;
    QLineEdit* m_pEdit;
    bool m_bInverted = false;
    QString m_szFormat = "%6.2f";
    double m_dMin = 0.0;
    double m_dMax = 1.0;
    bool m_bPushing = false;
};

class CIntSldrPair : public QObject {
    Q_OBJECT
public:
    using PFNGet = std::function<long long()>;
    using PFNSet = std::function<void(long long)>;

    CIntSldrPair(QSlider* pSlider, QLineEdit* pEdit, QObject* pParent = nullptr);

    // Both bounds within -32000..32000 and minimum below maximum, else a
    // message and false. The initial value is shown as it is.
    bool Init(PFNGet pfnGet, PFNSet pfnSet, int iMin, int iMax, const char* pszFormat = "%d");
    void SetVal(long long ll);
    long long GetVal() const;

signals:
    void Changed();

private:
    void OnSliderMoved(int iPos);
    void OnEditChange();
    void OnEditKillFocus();

    PFNGet m_pfnGet;
    PFNSet m_pfnSet;
    QSlider* m_pSlider;
    QLineEdit* m_pEdit;
    QString m_szFormat = "%d";
    int m_iMin = 0;
    int m_iMax = 1;
    bool m_bPushing = false;
};

// The number at the start of a text, read in the C locale (a comma is taken
// for the decimal point); false when the text does not start with one.
bool ParseLeadingReal(const QString& szText, double& d);
