// Label drawing through the interface font; sizes are canvas units, so text
// scales with the window like everything else on the canvas. Line breaking is
// a plain function of text, size and width so it can be checked headless.
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/UIModule.h"

namespace eng {

ENG_COMPONENT(Text, 0);

void Text::Reflect(ClassBuilder<Text>& b) {
  b.Field("text", &Text::text);
  b.Field("fontSize", &Text::fontSize);
  b.Field("color", &Text::color);
  b.Field("alignment", &Text::alignment);
  b.Field("verticalAlignment", &Text::verticalAlignment);
  b.Field("wrap", &Text::wrap);
  b.Field("raycastTarget", &Text::raycastTarget);
  b.Field("outlineColor", &Text::outlineColor);
  b.Field("outlineWidth", &Text::outlineWidth);
}

namespace {

// Byte length of the UTF-8 character starting at s[i] (a stray continuation
// byte counts as one character, like the drawing does).
size_t CharLength(const std::string& s, size_t i) {
  size_t j = i + 1;
  while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
  return j - i;
}

float WidthOf(const std::string& s, float px) { return Draw2D::MeasureText(s, px).x; }

// Greedy breaking of one paragraph (no '\n') into `out`.
void BreakParagraph(const std::string& para, float px, float maxWidth, std::vector<std::string>& out) {
  if (maxWidth <= 0 || WidthOf(para, px) <= maxWidth) {
    out.push_back(para);
    return;
  }
  // Words keep the spaces between them when they share a line; a break eats
  // the spaces at it, so no line starts or ends with the gap it broke at.
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= para.size()) {
    size_t sp = para.find(' ', start);
    if (sp == std::string::npos) sp = para.size();
    words.push_back(para.substr(start, sp - start));
    start = sp + 1;
  }
  std::string line;
  bool lineOpen = false;  // line holds at least one word (maybe an empty one: a run of spaces)
  auto flush = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
    line.clear();
    lineOpen = false;
  };
  for (const std::string& word : words) {
    if (lineOpen) {
      std::string candidate = line + " " + word;
      if (WidthOf(candidate, px) <= maxWidth) {
        line = std::move(candidate);
        continue;
      }
      if (word.empty()) continue;  // extra spaces at a break point vanish
      flush();
    } else if (word.empty() && !out.empty()) {
      continue;  // a wrapped line does not start with the spaces it broke at
    }
    if (WidthOf(word, px) <= maxWidth) {
      line = word;
      lineOpen = true;
      continue;
    }
    // A word wider than the line: as many characters as fit (at least one,
    // so a very narrow rect still makes progress), then the rest.
    size_t i = 0;
    while (i < word.size()) {
      std::string piece;
      while (i < word.size()) {
        const size_t n = CharLength(word, i);
        std::string next = piece + word.substr(i, n);
        if (!piece.empty() && WidthOf(next, px) > maxWidth) break;
        piece = std::move(next);
        i += n;
      }
      line = std::move(piece);
      lineOpen = true;
      if (i < word.size()) flush();
    }
  }
  if (lineOpen) flush();
}

}  // namespace

std::vector<std::string> BreakTextLines(const std::string& utf8, float pixelSize, float maxWidth) {
  std::vector<std::string> out;
  if (utf8.empty()) return out;
  size_t start = 0;
  while (true) {
    size_t nl = utf8.find('\n', start);
    std::string para = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    para.erase(std::remove(para.begin(), para.end(), '\r'), para.end());
    BreakParagraph(para, pixelSize, maxWidth, out);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

void Text::Awake() { gameObject().engine().Module<UIModule>(); }

void Text::DrawUI(const UIRect& r, float scale) {
  if (text.empty() || color.a <= 0 || r.w <= 0 || r.h <= 0) return;
  const float px = static_cast<float>(fontSize) * scale;
  if (px <= 0) return;
  const float width = wrap ? r.w : 0.0f;
  if (text != laidText_ || px != laidSize_ || width != laidWidth_) {
    lines_ = BreakTextLines(text, px, width);
    laidText_ = text;
    laidSize_ = px;
    laidWidth_ = width;
  }
  if (lines_.empty()) return;
  const float lineH = Draw2D::MeasureText("", px).y;
  // Only whole lines that fit are drawn; the first always is (clipped to the
  // rect) so a label a little shorter than its font still reads.
  const size_t fit = std::max<size_t>(1, static_cast<size_t>(std::floor((r.h + 0.5f) / lineH)));
  const size_t shown = std::min(lines_.size(), fit);
  std::string last;
  if (shown < lines_.size()) {
    // Text cut short says so with an ellipsis on its last visible line.
    static const std::string kEllipsis = "\xE2\x80\xA6";
    last = lines_[shown - 1];
    while (!last.empty() && WidthOf(last + kEllipsis, px) > r.w) {
      size_t i = last.size() - 1;
      while (i > 0 && (static_cast<unsigned char>(last[i]) & 0xC0) == 0x80) --i;
      last.erase(i);
    }
    while (!last.empty() && last.back() == ' ') last.pop_back();
    last += kEllipsis;
  }
  const float blockH = lineH * static_cast<float>(shown);
  const int valign = Mathf::Clamp(verticalAlignment, 0, 2);
  float y = valign == 0 ? r.y : valign == 2 ? r.y + r.h - blockH : r.y + (r.h - blockH) * 0.5f;
  const int align = Mathf::Clamp(alignment, 0, 2);
  // The outline fades with the letters (notices fade out by alpha).
  Color outline = outlineColor;
  outline.a *= color.a;
  Draw2D::PushClip(r.x, r.y, r.w, r.h);
  for (size_t i = 0; i < shown; ++i, y += lineH) {
    const std::string& line = (i + 1 == shown && !last.empty()) ? last : lines_[i];
    if (!line.empty())
      Draw2D::TextOutlined(line, r.x, y, r.w, lineH, px, color, align, outline, outlineWidth * scale);
  }
  Draw2D::PopClip();
}

}  // namespace eng
