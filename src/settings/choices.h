#pragma once
// The operator's choices as the whole program names them. The settings file
// stores each as a number (the link as a word); settings/config.cpp turns
// them into these types and back, and nothing else sees the file's numbers.
//
// The numbered choices keep the number the file holds, whatever it is: the
// file is written back as it was read, and every enum below has a 64-bit
// underlying type so that any number fits. What a number outside the named
// values does is told at each type; the readers compare with the named
// values only.
#include <cstdint>

#include "text/encoding.h"

namespace qv {

// How the printer is reached ("connType"): "tcp" is the LAN, every other
// word a Windows print queue (the file is repaired to "spool" on loading).
enum class Link { Tcp, Spool };

// The printer model ("brand"). Another number counts as Model Pelo
// (modelOf), except in the window's model list, which clamps it.
enum class Model : std::int64_t { Pelo = 0, Sira = 1, Tuvo = 2 };

// The model a "brand" number stands for: Model Sira and Model Tuvo by their
// own numbers, every other number Model Pelo.
constexpr Model modelOf(Model brand) { return brand == Model::Sira || brand == Model::Tuvo ? brand : Model::Pelo; }

// How a Model Pelo ticket is sent ("mode"): every number but 0 is printer
// text.
enum class PrintKind : std::int64_t { Image = 0, Text = 1 };

// Where the QR code goes ("qrPos"). Another number places it nowhere.
enum class QRPlace : std::int64_t {
  BelowNumber = 0,  // first thing below the number
  End = 1,          // last thing on the ticket
  Top = 2,          // first thing on the ticket
};

// The date line ("dateMode"). Another number prints no date line, except
// on Model Tuvo, whose template prints its own date for every number but 0.
enum class DateShown : std::int64_t { None = 0, Date = 1, TimeAndDate = 2 };

// How printer text enlarges the number ("numMethod"). Another number
// enlarges it like Factors.
enum class NumberSize : std::int64_t {
  Factors = 0,  // GS ! with the width and height factors 1..8
  Double = 1,   // ESC !, which can only double
  Printer = 2,  // left to the printer
};

// The command that pulls the paper back before the number ("backCmd").
// Another number uses ESC K.
enum class PullBack : std::int64_t { EscK = 0, EscE = 1 };

}  // namespace qv
