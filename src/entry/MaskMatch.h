#pragma once

#include <QString>
#include <QStringList>

// Matches a text against a mask, walking both from their first characters,
// and leaves the pieces in a list. Mask characters:
//   "?"  any one character
//   "#"  a number character (+ - . 0-9 E e) or a blank
//   "$"  a letter, "/", "\" or "_", or a blank
//   "_"  (a run counts once) captures text until a character matches the
//        mask character after the run ("#" and "$" as above, "*" a blank,
//        else that character), which then counts as matched; a run at the
//        end of the mask captures the rest of the text
//   "*"  the rest of the mask is matched against the end of the text, from
//        right to left
//   any other character must equal the text character (without regard to
//        case when asked).
// pieces[0] holds the text no mask position consumed when "*" was used
// (empty otherwise); pieces[1...] the captures in the order of their runs,
// blanks kept. Returns whether the last position tested matched.
bool MaskMatch(const QString& mask, const QString& text, bool ignoreCase, QStringList& pieces);
