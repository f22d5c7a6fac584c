// The effect interface: every artistic effect is a CFilter with its own
// parameters, declared once in its parameter table. The base class walks that
// table for presets, comparison, defaults and the default random choice; an
// effect adds what is truly its own: Apply and its AutoChoose rules.
#pragma once

#include "HsvSelection.h"
#include "Mix.h"
#include "ParamTable.h"
#include "PsOp.h"
#include "base/WinTypes.h"

#include <cstdio>
#include <memory>
#include <string>

class CDADC;
class CRenderContext;

// What an effect's Apply receives.
struct FilterContext {
    CHsvSelection hsv;                  // copy of the specification's record
    CDADC* pdcIn = nullptr;             // the original at its own size
    CDADC* pdcFil = nullptr;            // the output: original size x anti-alias level
    CDADC* pdcDrw = nullptr;            // the result at the original size
    CRenderContext* progress = nullptr; // percent, status, abort of this render
    CPsOp psOp;                         // vector writer, inactive unless asked for

    // The surfaces are present and the output is 1, 2 or 4 times the original.
    bool CheckContext() const;
    int GetAALevel() const;
    bool AbortRequested() const;
};

// Progress: low + percent * (high - low) / 100 into the render's percent, and
// the status text when one is given.
void SetPercent(CRenderContext* pProgress, int iLow, int iHigh, int iPercent,
                const char* pszStatus = nullptr);
void SetStatusText(CRenderContext* pProgress, const char* pszText);

// Reads the values a settings check needs: a row's number (reals, integers,
// flags) and a row's text, by key; a dialog answers with what its controls hold.
class IRowValues {
public:
    virtual ~IRowValues() = default;
    virtual double Number(const char* pszKey) const = 0;
    virtual std::string Text(const char* pszKey) const = 0;
};

// The message that refuses a dialog's OK, or nullptr when the settings may be accepted.
using PFNOkCheck = const char* (*)(const IRowValues& values);

// What an effect is beyond its parameters: its settings dialog and the texts
// it shows while it runs (null-terminated lists; texts the catalogue leaves to
// us are ours), and how the program treats it.
struct CFilterInfo {
    int iDialogId = 0;
    const char* pszDialogCaption = "";
    const char* const* ppszStatusTexts = nullptr; // shown with a percentage
    const char* const* ppszStageTexts = nullptr;  // shown without one
    // 1: the dialog's preview renders at the thumbnail's size; 2: at twice
    // that size, then reduced by the mix.
    int iPreviewLevel = 2;
    // The smoothing a new specification of this effect gets, 0 for none.
    int iSmoothing = 0;
    // The wizard's use count for the effect in a new document: 0 for the
    // effects it shows first, 4 for those it keeps for later.
    int iInitialUseCount = 3;
    // A dialog button that steps through seeds: its text and the seeds it offers.
    const char* pszSeedButton = nullptr;
    int nSeedEntries = 0;
    // The check that may refuse the dialog's OK.
    PFNOkCheck pfnOkCheck = nullptr;
    // How the wizard draws the effect's mix.
    EMixRule eMixRule = EMixRule::Default;
};

class CFilter {
public:
    CFilter() = default;
    CFilter(const CFilter&) = default;
    CFilter& operator=(const CFilter&) = default;
    virtual ~CFilter() = default;

    // Draws new random parameters. The default draws every parameter that has
    // limits within them.
    virtual void AutoChoose(CHsvSelection& hsv, SIZE szImage);
    // Renders into ctx.pdcFil from ctx.pdcIn; false on failure or abort.
    virtual bool Apply(FilterContext& ctx);
    // True for effects whose own Apply is built (the others report that they
    // are not available in this build).
    virtual bool IsAvailable() const { return false; }
    virtual int GetType() const = 0;
    virtual const char* GetName() const = 0;
    virtual const CFilterInfo& Info() const = 0;
    virtual std::unique_ptr<CFilter> Clone() const = 0;
    // Writes or reads the effect's own preset lines in their fixed order.
    void Serialize(std::FILE* pFile, bool bSave);
    // Same type and equal parameters.
    virtual bool Equals(const CFilter& other) const;

    // The effect's parameter rows, bound to this object's members.
    virtual void Describe(CParamTable& t) = 0;
    CParamTable Table() const;

    bool m_bAutoParams = true;
    bool m_bHasVectorOutput = false;

protected:
    // Gives every member of the table its default; constructors call it.
    void SetTableDefaults();
};

// The common shape of an effect class: type, name and clone from the class.
template <class TDerived, int TYPE> class CFilterOf : public CFilter {
public:
    static constexpr int FILTER_TYPE = TYPE;
    int GetType() const override { return TYPE; }
    std::unique_ptr<CFilter> Clone() const override {
        return std::make_unique<TDerived>(static_cast<const TDerived&>(*this));
    }
};
