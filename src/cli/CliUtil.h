// Small pieces every zarfex-cli command shares: failing with a message, help,
// option values.
#pragma once

#include "base/FileUtil.h"

#include <string>
#include <vector>

class CDADC;
class CFilSpec;
struct CVectorSettings;
class CFilter;
class CRenderContext;

namespace cli {

enum { EXIT_USAGE = 2, EXIT_INTERRUPTED = 130 };

int Fail(const std::string& szWhy);
bool WantsHelp(const std::vector<std::string>& vArgs);
// Parses a whole decimal integer; false when the text is not one.
bool ParseInt(const std::string& s, long long& ll);
// The output may be written: it does not exist and its folder does, or
// --force was given, and it is neither a folder nor the input itself.
// Otherwise prints why and returns false.
bool MayWriteOutput(const std::string& szOut, const std::string& szIn, bool bForce);
// The file is a regular file this process may read; otherwise prints why
// ("cannot read <what>FILE: ...") and returns false. A pipe or a device is
// refused before anything opens it.
bool IsReadableFile(const std::string& szFile, const char* pszWhat = "");
// After an image loaded: the decoder's warning (a truncated file, padded) on
// stderr. The command goes on and its exit status stays 0.
void WarnIfIncomplete(const std::string& szFile);
// The text of the pending error, taken, or a fallback when there is none.
std::string TakePendingError(const char* pszFallback);
// The text in single quotes as a POSIX shell reads it back unchanged.
std::string ShellQuote(const std::string& sz);
// Takes the value after the option at i (and steps over it), or fails.
bool TakeOptionValue(const std::vector<std::string>& vArgs, std::size_t& i, std::string& szValue);

// Takes "--threads N" out of the arguments of a command that renders and sets
// the number of threads render passes use (0: one per core, the default).
// False, after saying why, on a bad value.
bool TakeThreadsOption(std::vector<std::string>& vArgs);
// The option for a child render, or nothing when its default will do.
std::vector<std::string> ThreadsOptionForChild(bool bShareCores);

// Ctrl-C: the handler only notes the request; long work polls Interrupted(),
// stops, and writes nothing half-done.
void InstallInterruptHandler();
bool Interrupted();
int FailInterrupted();

// Writes go to a temporary name beside the final one (same extension, so the
// same format) and are renamed into place only when the whole command
// succeeded and was not interrupted. The writers given TempName() sync their
// own data.
class CPendingOutput {
public:
    explicit CPendingOutput(std::string szFinal)
        : m_szFinal(szFinal), m_File(std::move(szFinal), ATOMIC_KEEP_EXTENSION) {}
    const std::string& TempName() const { return m_File.TempName(); }
    const std::string& FinalName() const { return m_szFinal; }
    bool Commit() { return m_File.Commit(); }

private:
    std::string m_szFinal;
    CAtomicFile m_File; // removes the temporary file unless committed
};

// The effect engine, shared by render and sheet (CmdEngine.cpp).
// The registry row of an effect named in any case, or -1.
int RowOfName(const std::string& szName);
// A preset the command line takes: a regular file naming an effect Zarfex
// knows. Otherwise prints why (the factory's word for an unknown name).
bool CheckPreset(const std::string& szPreset);
// CheckPreset, then reads the preset into spec; the reader's complaints about
// keys are printed as warnings.
bool LoadPreset(CFilSpec& spec, const std::string& szPreset);
// A picture of this size from the file can be read and rendered at the
// anti-alias level (0: only read) with the memory the machine has; otherwise
// says how much it would need.
bool FitsInMemory(const std::string& szIn, int iWidth, int iHeight, int iAA);
// The picture of a file, read once: its size is checked as above when the
// header is read, before its pixels take memory. Empty when the file cannot
// be read or the check says no (bRefused, and the check has said why).
CDADC OpenPicture(const std::string& szIn, int iAA, bool& bRefused);
int UnknownEffect(const std::string& szName);
// The effect of the registry row draws in this build.
bool IsBuilt(int iRow);
// Applies --set KEY=VALUE overrides through the effect's parameter table;
// false (after saying which key and what it allows) on the first bad one.
bool ApplySettings(CFilter& filter, const std::vector<std::string>& vSettings);
struct CRenderOutcome {
    bool bApplied = false;
    bool bMixed = false;
};
// Runs Apply and the mix on a worker thread while this thread polls: on a
// terminal it draws a progress bar (szLabel, the status text, the percent),
// and Ctrl-C raises the render's abort request.
CRenderOutcome RunRenderThread(CFilSpec& spec, CRenderContext& progress,
                               const std::string& szLabel);

// Renders a specification on an original at an anti-alias level into result
// (the original's size), with a progress bar on a terminal. Empty when it
// succeeded, else why not.
std::string RenderSpec(CFilSpec& spec, const CDADC& original, int iAA, CDADC& result,
                       const CVectorSettings* pVector = nullptr);

int RunWizard(const std::vector<std::string>& vArgs);
int RunVariations(const std::vector<std::string>& vArgs);
int RunReplay(const std::vector<std::string>& vArgs);
int RunInfo(const std::vector<std::string>& vArgs);
int RunConvert(const std::vector<std::string>& vArgs);
int RunList(const std::vector<std::string>& vArgs);
int RunPreset(const std::vector<std::string>& vArgs);
int RunRender(const std::vector<std::string>& vArgs);
int RunField(const std::vector<std::string>& vArgs);
int RunBackground(const std::vector<std::string>& vArgs);
int RunSheet(const std::vector<std::string>& vArgs);
int RunBatch(const std::vector<std::string>& vArgs);
int RunPlugin(const std::vector<std::string>& vArgs);

} // namespace cli
