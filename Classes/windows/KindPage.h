// One page about a new thing (a kind of obstacle, piece or goal): its picture, made of the
// board's own art, a title and one sentence saying what it does and how to beat it. The help
// window shows it as a page, and the level scene as the card before the first level that holds
// the kind.
#pragma once

#include <string>

#include "data/LevelKinds.h"

namespace engine {
class Node;
}

namespace KindPage {

/// Page size in points (the size of the help window's picture pages).
inline constexpr float kWidth = 460, kHeight = 420;
/// The blank page the pictures and words are laid on.
inline constexpr const char* kBackground = "UItex/help/page.png";

std::string title(LevelKind kind);
/// One sentence: what the kind does and how to beat it.
std::string sentence(LevelKind kind);
/// The page's picture and words (auto-released), kWidth × kHeight, anchored at its bottom-left
/// corner, on the blank page when `background` is set; pictures that cannot be loaded are left out.
engine::Node* create(LevelKind kind, bool background = true);

} // namespace KindPage
