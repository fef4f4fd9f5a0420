// Writes a CRichDocument as rich text that word processors and RtfReader read back:
//   {\rtf1\ansi\ansicpg1252\deff0\uc1{\fonttbl{\f0 name;}...}{\colortbl;\red\green\blue;...}
//   \pard<paragraph formatting>{<character formatting> text}...\par
//   ...}
// Every paragraph ends with \par; a bullet paragraph carries {\pntext\'95\tab} and
// {\*\pn\pnlvlblt{\pntxtb\'95}}. Characters outside ASCII are written as \uN? so that no
// code page is needed to read them back.
#pragma once

#include "core/index/RichText.h"

#include <string>

namespace tallowfin {

std::string WriteRtf(const CRichDocument& doc);

}  // namespace tallowfin
