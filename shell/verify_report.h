#pragma once
// What the window tells the user after a set was checked.
#include <string>

#include "engine/run_result.h"

namespace bv {

// "file: why" for each damaged or missing file, one a line.
std::string UnsoundFileLines(const RunResult& result);

// A missing index gives its error; a sound set "Sauvegarde vérifiée: aucune erreur"; a damaged
// one a warning naming each damaged or missing file; a cancelled check says nothing.
void ShowVerifyResult(const RunResult& result);

}  // namespace bv
