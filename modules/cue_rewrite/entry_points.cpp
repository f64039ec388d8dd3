// The two entry points, which pick the format path by the file's ending.
#include "cue_rewrite.h"
#include "format_paths.h"

bool endsWith(const std::string& fullString, const std::string& ending)
{
    // Without this check the unsigned subtraction below would wrap for a name shorter than the
    // ending.
    if (fullString.size() < ending.size()) {
        return false;
    }
    return fullString.compare(fullString.size() - ending.size(), ending.size(), ending) == 0;
}

// "show.e1.ass" with ".json" gives "[Vernified] show.e1.json": only the last full stop counts. A
// name without one gets the prefix but no extension.
std::string resultName(const std::string& subfile, const std::string& extension)
{
    std::string name = "[Vernified] " + subfile;
    size_t lastDot = name.rfind('.');
    if (lastDot != std::string::npos) {
        name.replace(lastDot, std::string::npos, extension);
    }
    return name;
}

// The ending is matched case-sensitively, so "a.ASS" falls through to the empty string, which the
// format paths also return for failures they report.
std::string cueRewrite(const std::string& subfile, const std::string& replacementFile)
{
    if (endsWith(subfile, ".ass")) {
        return modifyAss(subfile, replacementFile);
    }
    if (endsWith(subfile, ".srt")) {
        return modifySrt(subfile, replacementFile);
    }
    return "";
}

// Same choice by ending as cueRewrite, but leading to the overwrite modes.
std::string overwriteSubs(const std::string& subfile, const std::string& replacementFile)
{
    if (endsWith(subfile, ".ass")) {
        return assSubtitles(subfile, replacementFile);
    }
    if (endsWith(subfile, ".srt")) {
        return srtSubtitles(subfile, replacementFile);
    }
    return "";
}
