// The program as a host program's back end: the paint-program plug-in (one
// choose-effect dialog on OLD.TGA, the result as NEW.TGA, then the end) and the
// Scenara editor (a normal run on the host's BMP file, saved back on request).
#pragma once

#include <functional>
#include <string>

class CMivoApp;
class CRenderContext;
class CZarfFilterDoc;

// The command line: the arguments after the program's name joined by blanks,
// as a host hands them over.
std::string JoinCommandLine(int argc, const char* const* argv);
// "/ADOBEPI" in any case, whatever follows; also "--plugin".
bool IsPluginCommandLine(const std::string& szLine);
// Longer than 3 characters and starting with "/SCX" in any case.
bool IsScenaraCommandLine(const std::string& szLine);

// Called on the driver's thread while the full-size render runs, about twenty
// times a second; it shows the render's percent and status and returns false
// to stop it. None: wait without showing anything.
using PFNPluginWait = std::function<bool(const CRenderContext&)>;

// The plug-in exchange in the folder: reads OLD.TGA, asks the UI port's
// choose-effect dialog, starting from the default preset (the last plug-in
// run's settings), renders the chosen effect at the anti-alias level (1..2)
// at full size and writes NEW.TGA, of the input's size, in one step, then
// saves the choice as the default preset. OLD.TGA is deleted whatever
// happened; NEW.TGA left from an earlier run only when OLD.TGA is missing.
// True when NEW.TGA was written.
bool RunPluginDriver(const std::string& szExchangeFolder, int iAALevel,
                     const PFNPluginWait& pfnWait = {});

// The last step of a normal start with the Scenara switch: copies the host's
// ".TMP" file to its ".BMP" name; from then on the application is the host's
// editor and saving for the host goes to that BMP file. Returns the BMP name,
// which the front end opens as a document (no recent-file entry, no open
// wizard), or empty when there is nothing to open.
std::string StartScenara(CMivoApp& app, const std::string& szLine);
// Writes the document's image on show to the Scenara file.
bool PublicSaveSCXImage(CZarfFilterDoc& doc, const std::string& szScenaraFile);
