#include "ParamTable.h"

#include "Preset.h"
#include "base/ZrfMath.h"

#include <cstring>

CParamRow& CParamTable::Add(const char* pszKey, EParamKind eKind, void* p) {
    CParamRow& row = m_Rows.emplace_back();
    row.pszKey = pszKey;
    row.eKind = eKind;
    row.pValue = p;
    return row;
}

CParamRow& CParamTable::Real(const char* pszKey, double& v, double dDefault) {
    CParamRow& r = Add(pszKey, EParamKind::Real, &v);
    r.dDefault = dDefault;
    return r;
}

CParamRow& CParamTable::Int(const char* pszKey, int& v, int iDefault) {
    CParamRow& r = Add(pszKey, EParamKind::Int, &v);
    r.dDefault = iDefault;
    return r;
}

CParamRow& CParamTable::UInt(const char* pszKey, unsigned& v, unsigned uDefault) {
    CParamRow& r = Add(pszKey, EParamKind::UInt, &v);
    r.dDefault = uDefault;
    return r;
}

CParamRow& CParamTable::Enum(const char* pszKey, int& v, int iDefault) {
    CParamRow& r = Add(pszKey, EParamKind::Enum, &v);
    r.dDefault = iDefault;
    return r;
}

CParamRow& CParamTable::Bool(const char* pszKey, bool& v, bool bDefault) {
    CParamRow& r = Add(pszKey, EParamKind::Bool, &v);
    r.dDefault = bDefault ? 1 : 0;
    return r;
}

CParamRow& CParamTable::Colour(const char* pszKey, COLORREF& v, COLORREF colDefault) {
    CParamRow& r = Add(pszKey, EParamKind::Colour, &v);
    r.colDefault = colDefault;
    return r;
}

CParamRow& CParamTable::Colours(const char* pszKey, COLORREF* pColours, int n,
                                const COLORREF* pDefaults) {
    CParamRow& r = Add(pszKey, EParamKind::ColourList, pColours);
    r.nCount = n;
    r.pDefaults = pDefaults;
    return r;
}

CParamRow& CParamTable::Text(const char* pszKey, char* pszValue, int nBytes,
                             const char* pszDefault) {
    CParamRow& r = Add(pszKey, EParamKind::Text, pszValue);
    r.nCount = nBytes;
    r.pszDefault = pszDefault;
    return r;
}

void CParamTable::SetDefaults() {
    for (const CParamRow& r : m_Rows) {
        if (r.uFlags & PARAM_ALIAS) continue;
        switch (r.eKind) {
        case EParamKind::Real: *static_cast<double*>(r.pValue) = r.dDefault; break;
        case EParamKind::Int:
        case EParamKind::Enum: *static_cast<int*>(r.pValue) = static_cast<int>(r.dDefault); break;
        case EParamKind::UInt:
            *static_cast<unsigned*>(r.pValue) = static_cast<unsigned>(r.dDefault);
            break;
        case EParamKind::Bool: *static_cast<bool*>(r.pValue) = r.dDefault != 0.0; break;
        case EParamKind::Colour: *static_cast<COLORREF*>(r.pValue) = r.colDefault; break;
        case EParamKind::ColourList:
            if (r.pDefaults)
                std::memcpy(r.pValue, r.pDefaults, sizeof(COLORREF) * std::size_t(r.nCount));
            break;
        case EParamKind::Text: {
            char* psz = static_cast<char*>(r.pValue);
            std::strncpy(psz, r.pszDefault ? r.pszDefault : "", std::size_t(r.nCount - 1));
            psz[r.nCount - 1] = '\0';
            break;
        }
        }
    }
}

void CParamTable::Serialize(std::FILE* pFile, bool bSave) {
    for (const CParamRow& r : m_Rows) {
        if (r.uFlags & PARAM_NOT_WRITTEN) continue;
        switch (r.eKind) {
        case EParamKind::Real: SerializeReal(pFile, r.pszKey, *static_cast<double*>(r.pValue), bSave); break;
        case EParamKind::Int:
        case EParamKind::Enum: SerializeInt(pFile, r.pszKey, *static_cast<int*>(r.pValue), bSave); break;
        case EParamKind::UInt:
            SerializeUInt(pFile, r.pszKey, *static_cast<unsigned*>(r.pValue), bSave);
            break;
        case EParamKind::Bool: SerializeFlag(pFile, r.pszKey, *static_cast<bool*>(r.pValue), bSave); break;
        case EParamKind::Colour:
            SerializeColour(pFile, r.pszKey, *static_cast<COLORREF*>(r.pValue), bSave);
            break;
        case EParamKind::ColourList:
            SerializeColourList(pFile, r.pszKey, static_cast<COLORREF*>(r.pValue), r.nCount, bSave);
            break;
        case EParamKind::Text:
            SerializeText(pFile, r.pszKey, static_cast<char*>(r.pValue), r.nCount, bSave);
            break;
        }
    }
    if (!bSave)
        for (const auto& fn : m_vAfterRead) fn();
}

bool CParamTable::Equal(const CParamTable& other) const {
    if (m_Rows.size() != other.m_Rows.size()) return false;
    for (std::size_t i = 0; i < m_Rows.size(); ++i) {
        const CParamRow& a = m_Rows[i];
        const CParamRow& b = other.m_Rows[i];
        if (a.eKind != b.eKind || a.nCount != b.nCount) return false;
        if (a.uFlags & (PARAM_NOT_COMPARED | PARAM_ALIAS)) continue;
        bool bSame = true;
        switch (a.eKind) {
        case EParamKind::Real:
            bSame = *static_cast<const double*>(a.pValue) == *static_cast<const double*>(b.pValue);
            break;
        case EParamKind::Int:
        case EParamKind::Enum:
        case EParamKind::UInt:
        case EParamKind::Colour:
            bSame = std::memcmp(a.pValue, b.pValue, 4) == 0;
            break;
        case EParamKind::Bool:
            bSame = *static_cast<const bool*>(a.pValue) == *static_cast<const bool*>(b.pValue);
            break;
        case EParamKind::ColourList:
            bSame = std::memcmp(a.pValue, b.pValue, sizeof(COLORREF) * std::size_t(a.nCount)) == 0;
            break;
        case EParamKind::Text:
            bSame = std::strncmp(static_cast<const char*>(a.pValue),
                                 static_cast<const char*>(b.pValue), std::size_t(a.nCount)) == 0;
            break;
        }
        if (!bSame) return false;
    }
    return true;
}

void CParamTable::ChooseWithinLimits() {
    for (const CParamRow& r : m_Rows) {
        if (!r.bLimits || (r.uFlags & PARAM_ALIAS)) continue;
        switch (r.eKind) {
        case EParamKind::Real: *static_cast<double*>(r.pValue) = RandomReal(r.dLo, r.dHi); break;
        case EParamKind::Int:
        case EParamKind::Enum:
            *static_cast<int*>(r.pValue) =
                RandomInt(static_cast<int>(r.dLo), static_cast<int>(r.dHi));
            break;
        case EParamKind::UInt:
            *static_cast<unsigned*>(r.pValue) = static_cast<unsigned>(
                RandomInt(static_cast<int>(r.dLo), static_cast<int>(r.dHi)));
            break;
        default: break;
        }
    }
}
