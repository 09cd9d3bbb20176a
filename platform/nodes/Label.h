#pragma once

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/scene/Node.h"
#include "platform/text/TextLayout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

class BitmapFont;
class FontFace;
class Texture2D;

// A TrueType font file and an integer pixel size.
struct TTFConfig
{
    std::string fontFilePath;
    int fontSize = 12;

    TTFConfig() = default;
    TTFConfig(const std::string& file, int size) : fontFilePath(file), fontSize(size) {}
};

// A text node in one of three kinds of font: a TrueType file, the system font (any name maps to an
// installed font with CJK glyphs), or a bitmap font from a ".fnt" file and its page pictures.
// The text is UTF-8; glyphs the font lacks draw nothing and take no room. The content size is the laid-out
// text (or the dimensions where they are set) and is up to date as soon as a setter returns.
// TrueType and system-font text is rasterised on the CPU into one premultiplied picture (outline and
// shadow included) drawn as a quad; bitmap-font text draws one quad per glyph from its page.
// Main thread only.
class Label : public Node
{
public:
    static constexpr int kDefaultSystemFontSize = 12;
    // The largest side of the picture: the smallest maximum texture size of the devices the game runs on.
    static constexpr int kMaxPictureSide = 2048;
    // Outlines are a few pixels; a ring much wider would only cost time and memory.
    static constexpr int kMaxOutlineSize = 16;

    // Autoreleased. An empty label in the system font.
    static Label* create();
    // Autoreleased; never null (a font that cannot be read falls back to the system font, logged).
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::Left,
                                       TextVAlignment vAlignment = TextVAlignment::Top);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::Left,
                                TextVAlignment vAlignment = TextVAlignment::Top);
    // maxLineWidth 0 = no wrapping.
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::Left, float maxLineWidth = 0.0f);
    // Null and a log line when the .fnt file is missing or broken.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::Left, float maxLineWidth = 0.0f,
                                   const Vec2& imageOffset = Vec2::ZERO);

    // Switches to the TrueType kind. An empty file name means the system font at that size; a file that
    // cannot be read is logged and also falls back to the system font. False only when no font at all
    // can be read (the label then draws nothing).
    bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return m_ttfConfig; }
    // Switches to the system-font kind.
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return m_systemFontName; }
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return m_systemFontSize; }
    // Switches to the bitmap-font kind; imageOffset shifts every glyph's picture rectangle in its page.
    // False and a log line when the file is missing or broken; the label is then unchanged.
    bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return m_bmFontFile; }

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    // Colour of the glyphs (multiplied with the node's colour and opacity when drawn).
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return m_textColor; }
    // TrueType and system fonts only: a ring of outlineSize pixels around each glyph. Size 0 turns it off;
    // a size above kMaxOutlineSize is clamped to it with a log line.
    void enableOutline(const Color4B& color, int outlineSize);
    int getOutlineSize() const { return m_outlineSize; }
    // A copy of the text (and outline) in the colour, moved by offset (points, y up); no blur.
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 191), const Size& offset = Size(2.0f, -2.0f),
                      int blurRadius = 0);
    void disableEffects();

    // Width 0 = as wide as the text (wrapping only at "\n"); height 0 = as high as the text. Text beyond a
    // set box is cut off.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return m_dimensions; }
    // Wrapping width when no dimensions are set; 0 = none.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return m_maxLineWidth; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment alignment);
    void setVerticalAlignment(TextVAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return m_hAlignment; }
    TextVAlignment getVerticalAlignment() const { return m_vAlignment; }
    // Number of laid-out lines (1 for an empty text).
    int getLineCount() const { return m_lineCount; }

    // TrueType and system fonts: the picture that is drawn, premultiplied RGBA with row 0 at the top,
    // covering the content rectangle grown by the outline and shadow margins; its bottom-left corner sits at
    // getPictureOrigin() in node space. Empty for the bitmap-font kind or an empty text. A side that would
    // exceed kMaxPictureSide is cut to it (the part beyond is not drawn), with a log line.
    const std::vector<uint8_t>& getPicture();
    int getPictureWidth() const { return m_pictureWidth; }
    int getPictureHeight() const { return m_pictureHeight; }
    Vec2 getPictureOrigin() const { return m_pictureOrigin; }

    void draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged) override;

protected:
    Label();
    ~Label() override;

private:
    enum class Kind
    {
        TrueType,
        SystemFont,
        BitmapFont,
    };

    // One glyph quad of the bitmap-font kind: node-space rectangle and page texture rectangle (pixels).
    struct BitmapGlyph
    {
        Rect rect;
        Rect textureRect;
        int page = 0;
    };

    FontFace* currentFace() const;
    void updateContent();
    void layoutTrueType();
    void layoutBitmapFont();
    void rasterise();
    void drawBitmapFont(Renderer* renderer, const AffineTransform& transform);

    Kind m_kind = Kind::SystemFont;
    TTFConfig m_ttfConfig;
    std::string m_fontPath;
    std::string m_systemFontName;
    float m_systemFontSize = static_cast<float>(kDefaultSystemFontSize);
    std::string m_bmFontFile;
    Vec2 m_imageOffset;
    std::unique_ptr<BitmapFont> m_bitmapFont;
    std::vector<Texture2D*> m_pages;

    std::string m_text;
    Color4B m_textColor = Color4B::WHITE;
    int m_outlineSize = 0;
    Color4B m_outlineColor;
    bool m_hasShadow = false;
    Color4B m_shadowColor;
    Size m_shadowOffset;
    Size m_dimensions;
    float m_maxLineWidth = 0.0f;
    TextHAlignment m_hAlignment = TextHAlignment::Left;
    TextVAlignment m_vAlignment = TextVAlignment::Top;

    TextLayout::Result m_layout;
    int m_lineCount = 1;
    // Offset from the top of the content box to the first line's top (vertical alignment).
    float m_textTop = 0.0f;
    std::vector<BitmapGlyph> m_bitmapGlyphs;

    bool m_isPictureDirty = true;
    std::vector<uint8_t> m_picture;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    Vec2 m_pictureOrigin;
    Texture2D* m_texture = nullptr;
    bool m_isTextureDirty = true;
};

} // namespace engine
