// "Sequence Overview": five thumbnails of a document's sequence centred on one
// image; the buttons and the arrow keys scroll, a click on an image picks it.
#pragma once

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class CSequenceThumbnails;
class CZarfFilterDoc;
class QLabel;
class QPushButton;

namespace ui {

class COvStrip;

class COvDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int CELLS = 5;

    COvDlg(QWidget* pParent, const CSequenceThumbnails& thumbs, int iCurrent);

    int Current() const { return m_iCurrent; }
    int Count() const;
    // The sequence index shown in cell i (0..4), or -1 for an empty cell.
    int IndexInCell(int iCell) const;
    const CSequenceThumbnails& Thumbnails() const { return m_Thumbs; }
    // The frame with the five cells.
    QWidget* Strip() const;
    QPushButton* NavButton(int i) const { return m_apNav[std::size_t(i)]; }
    QLabel* CellLabel(int iCell) const { return m_apLabels[std::size_t(iCell)]; }
    QLabel* CellNumber(int iCell) const { return m_apNumbers[std::size_t(iCell)]; }

    void ToFirst();
    void GoBack();
    void GoForward();
    void ToLast();
    // A click at (x, y) on the strip: picks the image there and closes.
    void ClickAt(int x, int y);
    // Whole names for the labels by sequence index (the thumbnails keep eight
    // characters); an index without one shows the thumbnail's label.
    void SetFullLabels(std::vector<std::string> vLabels);
    // Per image, what its specification has locked ("" for nothing): shown
    // under the name and, in full, in the tip.
    void SetLockTexts(std::vector<std::string> vLocks);

private:
    void SetCurrent(int i);
    void UpdateTexts();

    const CSequenceThumbnails& m_Thumbs;
    int m_iCurrent;
    COvStrip* m_pStrip;
    std::array<QPushButton*, 4> m_apNav{};
    std::array<QLabel*, CELLS> m_apLabels{};
    std::array<QLabel*, CELLS> m_apNumbers{};
    std::vector<std::string> m_vFullLabels;
    std::vector<std::string> m_vLockTexts;
};

// Runs the overview of the thumbnails centred on iIndex: true when the user
// clicked an image or pressed OK, iIndex then holds the chosen index; Cancel
// leaves iIndex as it was.
bool RunSequenceOverview(QWidget* pParent, const CSequenceThumbnails& thumbs, int& iIndex);
bool RunSequenceOverview(QWidget* pParent, const CZarfFilterDoc& doc, int& iIndex);

} // namespace ui
