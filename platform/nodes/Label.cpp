// Text is laid out as soon as anything changes (the content size must be right at once); the picture of a
// TrueType label is rasterised only when it is drawn or asked for, and uploaded only when drawn.
// The picture is composed in premultiplied RGBA from three coverage layers: the shadow (the outline, or the
// glyphs without one, moved by the offset), then the outline, then the glyphs, each drawn "over" the last.
#include "platform/nodes/Label.h"

#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/text/BitmapFont.h"
#include "platform/text/FontFace.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine
{

namespace
{

// Looks only at what follows the last dot and ignores case: "Title.TTF" is accepted, while a name
// without a dot is not.
bool hasFontExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot + 1);
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the cast to unsigned char.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "ttf" || extension == "ttc" || extension == "otf";
}

// A system font name that is a font file in the assets is used as it is; any other name maps to the
// installed system font.
std::string resolveSystemFont(const std::string& name)
{
    const FileUtils& files = FileUtils::getInstance();
    if (!name.empty() && hasFontExtension(name) && files.isFileExist(name))
        return files.fullPathForFilename(name);
    return FontFace::systemFontPath();
}

// Draws coverage into a layer with max(), clipped to the layer.
void blit(const FontFace::Bitmap& bitmap, int x, int y, int width, int height, std::vector<uint8_t>& layer)
{
    // Parts outside the layer are skipped pixel by pixel, so x and y may be negative and a glyph
    // may hang over any side.
    for (int row = 0; row < bitmap.height; ++row)
    {
        const int ty = y + row;
        if (ty < 0 || ty >= height)
            continue;
        for (int column = 0; column < bitmap.width; ++column)
        {
            const int tx = x + column;
            if (tx < 0 || tx >= width)
                continue;
            uint8_t& target = layer[static_cast<size_t>(ty) * width + tx];
            // The larger value wins where neighbouring glyphs overlap: 200 and 100 give 200, so an
            // overlap neither overflows the byte nor darkens soft edges twice.
            target = std::max(target, bitmap.coverage[static_cast<size_t>(row) * bitmap.width + column]);
        }
    }
}

// Premultiplied "over" of a colour at a coverage onto an RGBA pixel.
void over(uint8_t* pixel, const Color4B& color, uint8_t coverage)
{
    if (coverage == 0 || color.a == 0)
        return;
    // Colour alpha and coverage multiply into one factor from 0 to 1. White with alpha 128 at full
    // coverage gives about 0.502, which turns an empty pixel into (128, 128, 128, 128),
    // premultiplied as the next layer expects.
    const float alpha = color.a / 255.0f * coverage / 255.0f;
    const float keep = 1.0f - alpha;
    pixel[0] = static_cast<uint8_t>(std::lround(color.r * alpha + pixel[0] * keep));
    pixel[1] = static_cast<uint8_t>(std::lround(color.g * alpha + pixel[1] * keep));
    pixel[2] = static_cast<uint8_t>(std::lround(color.b * alpha + pixel[2] * keep));
    pixel[3] = static_cast<uint8_t>(std::lround(255.0f * alpha + pixel[3] * keep));
}

// Combines node colour, opacity and tint into one vertex colour. White at opacity 128 with an
// opaque white tint gives (128, 128, 128, 128) for a premultiplied texture and (255, 255, 255,
// 128) otherwise.
Color4B quadColor(const Color3B& color, uint8_t opacity, const Color4B& tint, bool isPremultiplied)
{
    // A premultiplied texture's rgb already carries its alpha, so the vertex colour must too.
    const float a = opacity / 255.0f * tint.a / 255.0f;
    const float rgbScale = isPremultiplied ? a : 1.0f;
    return Color4B(static_cast<uint8_t>(std::lround(color.r * tint.r / 255.0f * rgbScale)),
                   static_cast<uint8_t>(std::lround(color.g * tint.g / 255.0f * rgbScale)),
                   static_cast<uint8_t>(std::lround(color.b * tint.b / 255.0f * rgbScale)),
                   static_cast<uint8_t>(std::lround(a * 255.0f)));
}

// Corners go bottom left, bottom right, top left, top right. Node y grows upwards while v grows
// downwards, so the bottom corners take the texture rectangle's maximum y.
void makeQuad(const Rect& rect, const Rect& texture, const Color4B& color, TexturedVertex quad[4])
{
    // Texture coordinates: v = 0 is the picture's top row.
    quad[0] = {Vec2(rect.getMinX(), rect.getMinY()), color, Vec2(texture.getMinX(), texture.getMaxY())};
    quad[1] = {Vec2(rect.getMaxX(), rect.getMinY()), color, Vec2(texture.getMaxX(), texture.getMaxY())};
    quad[2] = {Vec2(rect.getMinX(), rect.getMaxY()), color, Vec2(texture.getMinX(), texture.getMinY())};
    quad[3] = {Vec2(rect.getMaxX(), rect.getMaxY()), color, Vec2(texture.getMaxX(), texture.getMinY())};
}

} // namespace

Label::Label() = default;

// The label holds one reference to its own texture and one to each loaded page; entries for pages
// that failed to load are null.
Label::~Label()
{
    if (m_texture)
        m_texture->release();
    for (Texture2D* page : m_pages)
    {
        if (page)
            page->release();
    }
}

Label* Label::create()
{
    auto* label = new Label();
    const bool isInitialised = label->init();
    // Gives a plain label a font path before its first layout, without any font setter being
    // called.
    label->m_fontPath = FontFace::systemFontPath();
    label->updateContent();
    return autoreleaseIfInitialised(label, isInitialised);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    Label* label = create();
    if (!label)
        return nullptr;
    // The fields are written directly and laid out once at the end; going through the setters
    // would repeat the layout for each of them.
    label->m_systemFontName = fontName;
    label->m_systemFontSize = fontSize;
    label->m_fontPath = resolveSystemFont(fontName);
    label->m_dimensions = dimensions;
    label->m_hAlignment = hAlignment;
    label->m_vAlignment = vAlignment;
    label->m_text = text;
    label->updateContent();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    Label* label = create();
    if (!label)
        return nullptr;
    label->m_dimensions = dimensions;
    label->m_hAlignment = hAlignment;
    label->m_vAlignment = vAlignment;
    label->m_text = text;
    // Comes last because it performs the layout, which reads the text, dimensions and alignment
    // set above. The cast cuts the size down, so 24.7 becomes 24. The result is not checked: an
    // unreadable file leaves a label with the system font.
    label->setTTFConfig(TTFConfig(fontFile, static_cast<int>(fontSize)));
    return label;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            float maxLineWidth)
{
    Label* label = create();
    if (!label)
        return nullptr;
    label->m_hAlignment = hAlignment;
    label->m_maxLineWidth = maxLineWidth;
    label->m_text = text;
    label->setTTFConfig(config);
    return label;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                               float maxLineWidth, const Vec2& imageOffset)
{
    // Does not go through create(), so no layout with a system font happens first. The fields are
    // filled before setBMFontFilePath because that call lays out the text.
    auto* label = new Label();
    label->m_hAlignment = hAlignment;
    label->m_maxLineWidth = maxLineWidth;
    label->m_text = text;
    // The font is loaded only if init succeeded, and a missing or broken font file counts as a
    // failed initialisation; there is no fallback font here.
    return autoreleaseIfInitialised(label, label->init() && label->setBMFontFilePath(fntFile, imageOffset));
}

bool Label::setTTFConfig(const TTFConfig& config)
{
    m_kind = Kind::TrueType;
    m_ttfConfig = config;
    // An empty path marks "no usable font yet"; it stays empty when no file is named or the file
    // cannot be opened, and the check below then picks the system font.
    m_fontPath.clear();
    if (!config.fontFilePath.empty())
    {
        const std::string path = FileUtils::getInstance().fullPathForFilename(config.fontFilePath);
        if (FontFace::get(path, config.fontSize))
            m_fontPath = path;
        else
            ENGINE_LOG("Label::setTTFConfig: %s: unreadable, using the system font", config.fontFilePath.c_str());
    }
    if (m_fontPath.empty())
        m_fontPath = FontFace::systemFontPath();
    updateContent();
    // True means that there is a face to draw with, and that may be the fallback, so it does not
    // prove that the requested file was loaded.
    return currentFace() != nullptr;
}

void Label::setSystemFontName(const std::string& fontName)
{
    m_kind = Kind::SystemFont;
    m_systemFontName = fontName;
    m_fontPath = resolveSystemFont(fontName);
    updateContent();
}

void Label::setSystemFontSize(float fontSize)
{
    // The path needs resolving only when coming from another kind of font, whose setter may have
    // left a different path. The system font name set earlier is used again.
    if (m_kind != Kind::SystemFont)
    {
        m_kind = Kind::SystemFont;
        m_fontPath = resolveSystemFont(m_systemFontName);
    }
    m_systemFontSize = fontSize;
    updateContent();
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset)
{
    // Parsed into a local object first, so that a failure returns with the label's current font,
    // pages and layout untouched.
    auto font = std::make_unique<BitmapFont>();
    if (!font->parseFile(fntFile))
    {
        ENGINE_LOG("Label::setBMFontFilePath: %s: missing or broken", fntFile.c_str());
        return false;
    }
    for (Texture2D* page : m_pages)
    {
        if (page)
            page->release();
    }
    m_pages.clear();
    for (const std::string& pagePath : font->getPages())
    {
        Texture2D* page = TextureCache::getInstance()->addImage(pagePath);
        if (page)
            page->retain();
        // A page that failed to load is stored as null so that the others keep their index; glyphs
        // refer to pages by position, and drawBitmapFont skips the null ones.
        m_pages.push_back(page);
    }
    m_kind = Kind::BitmapFont;
    m_bmFontFile = fntFile;
    m_imageOffset = imageOffset;
    // Must be in place before updateContent, since m_kind now selects layoutBitmapFont, which
    // dereferences the font.
    m_bitmapFont = std::move(font);
    updateContent();
    return true;
}

void Label::setString(const std::string& text)
{
    // Setting the same text again costs neither a layout nor a new picture.
    if (text == m_text)
        return;
    m_text = text;
    updateContent();
}

void Label::setTextColor(const Color4B& color)
{
    // Colour does not affect the layout, so only the picture is marked. A bitmap font label has no
    // picture and reads m_textColor on each draw.
    m_textColor = color;
    m_isPictureDirty = true;
}

void Label::enableOutline(const Color4B& color, int outlineSize)
{
    m_outlineColor = color;
    if (outlineSize > kMaxOutlineSize)
        ENGINE_LOG("Label::enableOutline: size %d clamped to %d", outlineSize, kMaxOutlineSize);
    // A negative size becomes 0, which means no outline. The outline only widens the picture's
    // padding, so the content size stays as it was and no layout is needed.
    m_outlineSize = std::clamp(outlineSize, 0, kMaxOutlineSize);
    m_isPictureDirty = true;
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius)
{
    m_hasShadow = true;
    m_shadowColor = color;
    m_shadowOffset = offset;
    m_isPictureDirty = true;
}

void Label::disableEffects()
{
    // Size 0 and the cleared flag are what rasterise tests; the colours and the shadow offset stay
    // stored.
    m_outlineSize = 0;
    m_hasShadow = false;
    m_isPictureDirty = true;
}

void Label::setDimensions(float width, float height)
{
    // A side of 0 means "not fixed": the layout then takes that side from the text. Negative
    // values are turned into 0.
    m_dimensions = Size(std::max(0.0f, width), std::max(0.0f, height));
    updateContent();
}

void Label::setMaxLineWidth(float width)
{
    // Takes effect only while the fixed width is 0, because the layouts prefer m_dimensions.width
    // for wrapping.
    m_maxLineWidth = std::max(0.0f, width);
    updateContent();
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    updateContent();
}

void Label::setHorizontalAlignment(TextHAlignment alignment)
{
    setAlignment(alignment, m_vAlignment);
}

void Label::setVerticalAlignment(TextVAlignment alignment)
{
    setAlignment(m_hAlignment, alignment);
}

FontFace* Label::currentFace() const
{
    if (m_fontPath.empty())
        return nullptr;
    // System sizes are rounded, so 17.5 asks for 18. The face is looked up by path and size on
    // each call, so the label keeps no pointer that a font change would have to update.
    const int size = m_kind == Kind::TrueType ? m_ttfConfig.fontSize : static_cast<int>(std::lround(m_systemFontSize));
    return FontFace::get(m_fontPath, size);
}

void Label::updateContent()
{
    if (m_kind == Kind::BitmapFont)
        layoutBitmapFont();
    else
        layoutTrueType();
    // Also needed for a bitmap font: the next rasterise then empties a picture left over from an
    // earlier TrueType font.
    m_isPictureDirty = true;
}

void Label::layoutTrueType()
{
    FontFace* face = currentFace();
    // Cleared before the early return below, so that empty text or a missing face leaves no old
    // glyphs for rasterise to draw.
    m_layout = TextLayout::Result();
    m_lineCount = 1;
    if (!face || m_text.empty())
    {
        m_textTop = 0.0f;
        setContentSize(m_dimensions);
        return;
    }
    TextLayout::Font font;
    font.advance = [face](char32_t c) { return face->glyph(c).advance; };
    font.kerning = [face](char32_t left, char32_t right) { return face->kerning(left, right); };
    const float wrapWidth = m_dimensions.width > 0.0f ? m_dimensions.width : m_maxLineWidth;
    m_layout = TextLayout::layout(Utf8::decode(m_text), font, wrapWidth, m_hAlignment);
    m_lineCount = static_cast<int>(m_layout.lineWidths.size());

    // Rounded up to whole pixels so that the last line is not cut: two lines of 23.4 need 46.8 and
    // get 47.
    const float textHeight = std::ceil(face->getLineHeight() * static_cast<float>(m_lineCount));
    const float width = m_dimensions.width > 0.0f ? m_dimensions.width : std::ceil(m_layout.width);
    const float height = m_dimensions.height > 0.0f ? m_dimensions.height : textHeight;
    // Zero unless a height is fixed, and negative when the text is taller than that height. With a
    // text height of 47, a height of 60 leaves 13 (centre 6, bottom 13), and a height of 40 leaves
    // -7 (centre -4, bottom -7), so the text starts above the box.
    const float spare = height - textHeight;
    m_textTop = m_vAlignment == TextVAlignment::Top ? 0.0f
                : m_vAlignment == TextVAlignment::Center ? std::floor(spare * 0.5f)
                                                          : spare;
    setContentSize(Size(width, height));
}

void Label::layoutBitmapFont()
{
    // Requires a loaded font; setBMFontFilePath stores one before it switches m_kind.
    const BitmapFont& bitmapFont = *m_bitmapFont;
    TextLayout::Font font;
    font.advance = [&bitmapFont](char32_t c) {
        const BitmapFont::Char* glyph = bitmapFont.findChar(c);
        // A character that the font lacks takes no width, and the loop below makes no quad for it.
        return glyph ? glyph->xAdvance : 0.0f;
    };
    font.kerning = [&bitmapFont](char32_t left, char32_t right) { return bitmapFont.kerning(left, right); };
    const float wrapWidth = m_dimensions.width > 0.0f ? m_dimensions.width : m_maxLineWidth;
    m_layout = TextLayout::layout(Utf8::decode(m_text), font, wrapWidth, m_hAlignment);
    m_lineCount = static_cast<int>(m_layout.lineWidths.size());

    const float lineHeight = bitmapFont.getLineHeight();
    // Empty text gets height 0 whatever number of lines the layout reports.
    const float textHeight = m_text.empty() ? 0.0f : lineHeight * static_cast<float>(m_lineCount);
    const float width = m_dimensions.width > 0.0f ? m_dimensions.width : m_layout.width;
    const float height = m_dimensions.height > 0.0f ? m_dimensions.height : textHeight;
    const float spare = height - textHeight;
    m_textTop = m_vAlignment == TextVAlignment::Top ? 0.0f
                : m_vAlignment == TextVAlignment::Center ? std::floor(spare * 0.5f)
                                                          : spare;
    m_bitmapGlyphs.clear();
    for (const TextLayout::Glyph& placed : m_layout.glyphs)
    {
        const BitmapFont::Char* glyph = bitmapFont.findChar(placed.codepoint);
        // Glyphs without an area, such as a space, need no quad; their advance has already moved
        // the glyphs after them.
        if (!glyph || glyph->rect.size.width <= 0.0f || glyph->rect.size.height <= 0.0f)
            continue;
        BitmapGlyph quad;
        const float top = m_textTop + lineHeight * static_cast<float>(placed.line) + glyph->yOffset;
        quad.rect = Rect(placed.x + glyph->xOffset, height - top - glyph->rect.size.height, glyph->rect.size.width,
                         glyph->rect.size.height);
        // Still in page pixels; drawBitmapFont divides by the page size, which is read from the
        // texture there.
        quad.textureRect = Rect(glyph->rect.origin + m_imageOffset, glyph->rect.size);
        quad.page = glyph->page;
        m_bitmapGlyphs.push_back(quad);
    }
    setContentSize(Size(width, height));
}

// Works without drawing. The returned reference is to the member that the next rasterise refills,
// so its contents last only until then. The texture stays marked, and a later draw uploads this
// picture.
const std::vector<uint8_t>& Label::getPicture()
{
    if (m_isPictureDirty)
        rasterise();
    return m_picture;
}

void Label::rasterise()
{
    // The flags and sizes are settled before the early returns, so a label with nothing to show
    // ends with an empty 0 by 0 picture and is not rasterised again on every draw.
    m_isPictureDirty = false;
    m_isTextureDirty = true;
    m_picture.clear();
    m_pictureWidth = 0;
    m_pictureHeight = 0;
    FontFace* face = m_kind == Kind::BitmapFont ? nullptr : currentFace();
    if (!face || m_layout.glyphs.empty())
        return;

    const int outline = m_outlineSize;
    // Clamped well past the picture limit before any integer conversion, so no sum below can overflow and
    // an oversized picture is still seen as such.
    const auto pictureInt = [](float value) {
        constexpr float kLimit = 16.0f * kMaxPictureSide;
        // std::clamp passes NaN through, and converting NaN to int is undefined, so it becomes 0.
        return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -kLimit, kLimit));
    };
    const int dx = m_hasShadow ? pictureInt(std::round(m_shadowOffset.width)) : 0;
    const int dy = m_hasShadow ? pictureInt(std::round(m_shadowOffset.height)) : 0;
    // Each side gets the outline plus whatever the shadow sticks out there. Outline 2 with a
    // shadow offset of (3, -4) gives left 2, right 5, top 2 and bottom 6, so content of 100 by 30
    // needs a picture of 107 by 38.
    const int padLeft = outline + std::max(0, -dx);
    const int padRight = outline + std::max(0, dx);
    const int padTop = outline + std::max(0, dy);
    const int padBottom = outline + std::max(0, -dy);
    const int fullWidth = pictureInt(std::ceil(getContentSize().width)) + padLeft + padRight;
    const int fullHeight = pictureInt(std::ceil(getContentSize().height)) + padTop + padBottom;
    if (fullWidth <= 0 || fullHeight <= 0)
        return;
    const int width = std::min(fullWidth, kMaxPictureSide);
    const int height = std::min(fullHeight, kMaxPictureSide);
    if (width != fullWidth || height != fullHeight)
        ENGINE_LOG("Label: picture of %dx%d cut to %dx%d", fullWidth, fullHeight, width, height);

    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> fill(pixels, 0);
    // Left empty without an outline; every access to it below is behind the same outline > 0 test.
    std::vector<uint8_t> ring(outline > 0 ? pixels : 0, 0);
    for (const TextLayout::Glyph& placed : m_layout.glyphs)
    {
        const FontFace::Glyph& glyph = face->glyph(placed.codepoint);
        if (!glyph.isPresent)
            continue;
        const float lineTop = m_textTop + face->getLineHeight() * static_cast<float>(placed.line);
        const float baseline = lineTop + face->getAscender();
        const int penX = padLeft + static_cast<int>(std::lround(placed.x));
        const int baseY = padTop + static_cast<int>(std::lround(baseline));
        // The bitmap's top counts upwards from the baseline while rows count downwards, hence the
        // subtraction. With padTop 2 and a baseline of 18.6, rounded to 19, baseY is 21, and a
        // glyph with top 14 starts at row 7.
        blit(glyph.fill, penX + glyph.fill.left, baseY - glyph.fill.top, width, height, fill);
        if (outline > 0)
        {
            const FontFace::Bitmap& stroked = face->outline(placed.codepoint, outline);
            // The stroked bitmap has its own left and top but uses the same pen position, which
            // keeps the outline aligned with its glyph.
            blit(stroked, penX + stroked.left, baseY - stroked.top, width, height, ring);
        }
    }

    // Starts fully transparent, because over() blends each layer onto what the pixel already
    // holds.
    m_picture.assign(pixels * 4, 0);
    const std::vector<uint8_t>& body = outline > 0 ? ring : fill;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const size_t index = static_cast<size_t>(y) * width + x;
            uint8_t* pixel = &m_picture[index * 4];
            if (m_hasShadow)
            {
                // Shadow offset is y up; picture rows go down.
                const int sx = x - dx;
                // Each pixel looks back to the place whose shadow falls on it: with dx 3 and dy
                // -4, pixel (10, 20) reads the body at (7, 16). The test below is needed because
                // that place may lie outside the picture.
                const int sy = y + dy;
                if (sx >= 0 && sx < width && sy >= 0 && sy < height)
                    over(pixel, m_shadowColor, body[static_cast<size_t>(sy) * width + sx]);
            }
            if (outline > 0)
                over(pixel, m_outlineColor, ring[index]);
            over(pixel, m_textColor, fill[index]);
        }
    }
    m_pictureWidth = width;
    m_pictureHeight = height;
    // A cut picture keeps its top left corner where the full one has it.
    m_pictureOrigin = Vec2(static_cast<float>(-padLeft), static_cast<float>(fullHeight - height - padBottom));
}

void Label::draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged)
{
    if (!renderer)
        return;
    if (m_kind == Kind::BitmapFont)
    {
        drawBitmapFont(renderer, transform);
        return;
    }
    if (m_isPictureDirty)
        rasterise();
    if (m_picture.empty())
        return;
    // The texture is made again only after a new rasterisation, so an unchanged label just adds
    // its quad.
    if (m_isTextureDirty || !m_texture)
    {
        Image* image = Image::create();
        // On failure the flag stays set, so this frame draws nothing and the next draw tries
        // again.
        if (!image || !image->initWithRawData(m_picture.data(), m_pictureWidth, m_pictureHeight, true))
            return;
        Texture2D* texture = Texture2D::createWithImage(image);
        if (!texture)
            return;
        // Ownership is taken before the old texture is released, and m_texture changes only once
        // the new one exists.
        texture->retain();
        if (m_texture)
            m_texture->release();
        m_texture = texture;
        m_isTextureDirty = false;
    }
    DrawState state;
    state.texture = m_texture;
    state.blend = BlendFunc::ALPHA_PREMULTIPLIED;
    TexturedVertex quad[4];
    // The text colour is already in the picture, so the tint is white. The node's colour and
    // opacity go into the vertices and can change without a new picture.
    makeQuad(Rect(m_pictureOrigin, Size(static_cast<float>(m_pictureWidth), static_cast<float>(m_pictureHeight))),
             Rect(0.0f, 0.0f, 1.0f, 1.0f), quadColor(m_displayedColor, m_displayedOpacity, Color4B::WHITE, true), quad);
    renderer->addQuad(m_globalZOrder, state, quad, transform);
}

void Label::drawBitmapFont(Renderer* renderer, const AffineTransform& transform)
{
    for (const BitmapGlyph& glyph : m_bitmapGlyphs)
    {
        // Covers page numbers outside the list as well as pages that could not be loaded; the
        // remaining glyphs are still drawn.
        if (glyph.page < 0 || static_cast<size_t>(glyph.page) >= m_pages.size() || !m_pages[glyph.page])
            continue;
        Texture2D* page = m_pages[glyph.page];
        const float w = static_cast<float>(page->getPixelsWide());
        const float h = static_cast<float>(page->getPixelsHigh());
        DrawState state;
        state.texture = page;
        const bool isPremultiplied = page->hasPremultipliedAlpha();
        state.blend = isPremultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
        // The page's pixels do not contain the text colour, so here it is passed as the tint and
        // multiplied with the node's colour.
        const Color4B color = quadColor(m_displayedColor, m_displayedOpacity, m_textColor, isPremultiplied);
        const Rect& t = glyph.textureRect;
        TexturedVertex quad[4];
        // Page pixels become texture coordinates from 0 to 1: x 64 on a page 256 pixels wide gives
        // 0.25.
        makeQuad(glyph.rect, Rect(t.getMinX() / w, t.getMinY() / h, t.size.width / w, t.size.height / h), color, quad);
        renderer->addQuad(m_globalZOrder, state, quad, transform);
    }
}

} // namespace engine
