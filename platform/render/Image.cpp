/*
 * Turns PNG, JPEG and TIFF bytes into RGBA pixels and writes such pixels back as PNG or JPEG.
 * initWithImageFile() reads the file and passes its bytes to initWithImageData(), which picks a
 * decoder by signature, and the decoder checks the size against the texture limit before it
 * allocates the picture. The result is built in locals and swapped into the members at the end, so
 * a failed decode leaves the image as it was. saveToFile() goes the other way, choosing the
 * encoder by file suffix. The state shared between images is the texture limit, kept in two
 * atomics.
 */
#include "platform/render/Image.h"

#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/render/GL.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace engine
{

namespace
{

// Pixels made in code (read back or rendered) rather than decoded from a file.
constexpr int kMaxRawSide = 16384;

std::atomic<int> g_maxTextureSide{Image::kDefaultMaxTextureSide};
// The context generation g_maxTextureSide was read from; 0 while none has been seen.
std::atomic<unsigned int> g_maxTextureSideGeneration{0};

// Takes long long so that unsigned 32-bit sizes from a file header arrive unchanged: as int, a
// width of 4294967295 would turn into -1. Zero sizes are refused as well.
bool isSideAllowed(long long width, long long height)
{
    const int most = Image::getMaxTextureSide();
    return width > 0 && height > 0 && width <= most && height <= most;
}

// Compares from the end and folds only A-Z of text, so "shot.PNG" matches ".png"; suffix itself
// must be given in lower case.
bool hasSuffix(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        char c = text[text.size() - n + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

// libjpeg reports fatal errors through error_exit, which must not return: jump back to the decoder.
struct JpegError
{
    // Must stay the first member: jpegErrorExit() gets a pointer to the manager and casts it back
    // to the whole JpegError to reach jump.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    ENGINE_LOG("Image: jpeg: %s", message);
    // Lands in the setjmp branch of decodeJpeg() or encodeJpeg(), whichever started the work; that
    // function must still be running.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings are silent, except the end of the data before the end of the picture: libjpeg would fill the
// rest with grey and answer success, so a file cut short (or a header claiming a huge picture over a few
// bytes) would decode "successfully".
void jpegMessage(j_common_ptr info, int level)
{
    // Warnings come with level -1, trace messages with 0 and up.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        jpegErrorExit(info);
}

bool decodePng(const uint8_t* data, size_t length, std::vector<uint8_t>* out, int* width, int* height)
{
    png_image image;
    // libpng's simplified API requires the structure zeroed, with the version set, before the
    // first call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length))
    {
        ENGINE_LOG("Image: png: %s", image.message);
        return false;
    }
    // Only the header has been read so far, so an oversized picture is refused before memory is
    // taken for its pixels.
    if (!isSideAllowed(image.width, image.height))
    {
        ENGINE_LOG("Image: png of %ux%u refused (largest side %d)", image.width, image.height,
                   Image::getMaxTextureSide());
        png_image_free(&image);
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which works out the byte count from the format: four bytes a
    // pixel here. libpng converts grey, palette and 16-bit files to this layout.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        ENGINE_LOG("Image: png: %s", image.message);
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    // Reached only on success, so on failure the caller's vector is untouched.
    out->swap(pixels);
    return true;
}

// Only plain data lives across setjmp, so the jump skips no destructor that matters.
bool decodeJpeg(const uint8_t* data, size_t length, std::vector<uint8_t>* out, int* width, int* height)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegMessage;
    // Set before setjmp and not changed afterwards, so its value is still defined after a jump
    // back.
    std::vector<uint8_t>* rows = out;
    // setjmp answers 0 on the first pass and 1 when jpegErrorExit() jumps here. It stands before
    // jpeg_create_decompress() so that errors in any later libjpeg call have a place to land.
    if (setjmp(error.jump))
    {
        jpeg_destroy_decompress(&info);
        rows->clear();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    // Goes between the two calls around it: jpeg_read_header() picks a default output colour
    // space, and jpeg_start_decompress() fixes the choice. A file whose colours libjpeg can't
    // convert to RGB ends in jpegErrorExit().
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width);
    const int h = static_cast<int>(info.output_height);
    if (!isSideAllowed(w, h) || info.output_components != 3)
    {
        ENGINE_LOG("Image: jpeg of %dx%d refused (largest side %d)", w, h, Image::getMaxTextureSide());
        jpeg_destroy_decompress(&info);
        return false;
    }
    // The line lives in libjpeg's pool, so a jump out of a read leaks nothing.
    JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                static_cast<JDIMENSION>(w) * 3, 1);
    while (info.output_scanline < info.output_height)
    {
        // Taken before the read, which moves output_scanline on to the next row.
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, line, 1);
        // The whole picture is allocated once its first line has decoded, so a header over no data costs
        // nothing.
        if (y == 0)
            rows->assign(static_cast<size_t>(w) * h * 4, 255);
        uint8_t* dst = rows->data() + static_cast<size_t>(y) * w * 4;
        // Three bytes in, four out: pixel 2 reads bytes 6 to 8 and writes 8 to 10. Byte 11, its
        // alpha, keeps the 255 from the fill above.
        for (int x = 0; x < w; ++x)
        {
            dst[x * 4 + 0] = line[0][x * 3 + 0];
            dst[x * 4 + 1] = line[0][x * 3 + 1];
            dst[x * 4 + 2] = line[0][x * 3 + 2];
        }
    }
    // Reads on to the end marker, so it can still fail and jump; width and height are therefore
    // set only after it.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    *width = w;
    *height = h;
    return true;
}

// libtiff reads through these from the bytes in memory.
struct TiffSource
{
    // The bytes belong to the caller of decodeTiff() and are not copied, so they and this struct
    // must outlive the TIFF handle.
    const uint8_t* data;
    toff_t length;
    toff_t offset;
};

tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* source = static_cast<TiffSource*>(handle);
    if (size <= 0 || source->offset >= source->length)
        return 0;
    // A read over the end is cut short: with 100 bytes, offset 90 and size 20, it copies 10 and
    // moves to 100, and the next read returns 0.
    const toff_t count = std::min<toff_t>(static_cast<toff_t>(size), source->length - source->offset);
    std::memcpy(buffer, source->data + source->offset, static_cast<size_t>(count));
    source->offset += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t tiffWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TiffSource*>(handle);
    // SEEK_SET falls through both tests and keeps base 0.
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = source->offset;
    else if (whence == SEEK_END)
        base = source->length;
    // Offsets are unsigned: a seek before the start wraps and lands past the end, where reads find nothing.
    source->offset = base + offset;
    return source->offset;
}

// Nothing to close: the source is a local of decodeTiff().
int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    return static_cast<TiffSource*>(handle)->length;
}

// Answering 0 says that mapping is not available, so libtiff reads through tiffRead().
int tiffNoMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void tiffNoUnmap(thandle_t, void*, toff_t) {}

int tiffError(TIFF*, void*, const char* module, const char* format, va_list args)
{
    // Longer messages are cut to 255 characters. The non-zero return tells libtiff the error is
    // dealt with, so its global handler is not called as well.
    char message[256];
    std::vsnprintf(message, sizeof(message), format, args);
    ENGINE_LOG("Image: tiff: %s: %s", module ? module : "", message);
    return 1;
}

// Unknown tags and the like are common in files that decode well.
int tiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// libtiff converts every layout (strips or tiles, any photometric, straight or premultiplied alpha) to RGBA
// with premultiplied alpha; a straight load divides it out again.
bool decodeTiff(const uint8_t* data, size_t length, bool premultiply, std::vector<uint8_t>* out, int* width,
                int* height)
{
    TiffSource source{data, static_cast<toff_t>(length), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, nullptr);
    // "r" opens for reading and "m" turns memory mapping off.
    TIFF* tiff = TIFFClientOpenExt("memory", "rm", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                   tiffNoMap, tiffNoUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return false;
    // Zero to begin with: if a size tag is missing, the value stays 0 and isSideAllowed() refuses
    // the file.
    uint32_t w = 0;
    uint32_t h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    if (!isSideAllowed(w, h))
    {
        ENGINE_LOG("Image: tiff of %ux%u refused (largest side %d)", w, h, Image::getMaxTextureSide());
        TIFFClose(tiff);
        return false;
    }
    std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
    // Without the orientation argument libtiff would put the bottom row first. The last 1 makes it
    // stop at the first error, so a damaged file fails instead of giving a partly filled picture.
    const int isRead = TIFFReadRGBAImageOriented(tiff, w, h, raster.data(), ORIENTATION_TOPLEFT, 1);
    TIFFClose(tiff);
    if (!isRead)
        return false;
    std::vector<uint8_t> pixels(raster.size() * 4);
    for (size_t i = 0; i < raster.size(); ++i)
    {
        // One packed word per pixel; the TIFFGet macros take it apart by shifts, so the result
        // doesn't depend on the byte order of the machine.
        const uint32_t abgr = raster[i];
        uint8_t* p = &pixels[i * 4];
        p[0] = static_cast<uint8_t>(TIFFGetR(abgr));
        p[1] = static_cast<uint8_t>(TIFFGetG(abgr));
        p[2] = static_cast<uint8_t>(TIFFGetB(abgr));
        p[3] = static_cast<uint8_t>(TIFFGetA(abgr));
        if (!premultiply && p[3] != 255)
        {
            const unsigned a = p[3];
            // Divides by alpha with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
            // Colour above its alpha would pass 255, as 200 at alpha 100 gives 510, hence the min.
            // Alpha 0 is handled apart to avoid dividing by zero.
            for (int k = 0; k < 3; ++k)
                p[k] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (p[k] * 255u + a / 2) / a));
        }
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    out->swap(pixels);
    return true;
}

} // namespace

int Image::getMaxTextureSide()
{
    // Read again for each new context; between contexts the last value stands.
    if (isGLContextCurrent())
    {
        const unsigned int generation = currentGLContextGeneration();
        // The stored generation lets one GL query serve the whole context.
        if (g_maxTextureSideGeneration.load() != generation)
        {
            GLint most = 0;
            GL_CHECK(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most));
            // If the query gives nothing, the earlier limit stays in force, and the generation is
            // still recorded, so this context is not asked again.
            if (most > 0)
                g_maxTextureSide.store(most);
            g_maxTextureSideGeneration.store(generation);
        }
    }
    return g_maxTextureSide.load();
}

// Adding 127 before dividing by 255 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255
// = 100. Alpha 255 leaves a colour unchanged and alpha 0 makes it 0. Call it once per picture, as
// a second pass would darken translucent pixels again. Bytes left over after the last full group
// of four are not touched.
void Image::premultiplyAlpha(std::vector<uint8_t>& rgba)
{
    uint8_t* p = rgba.data();
    const size_t count = rgba.size() / 4;
    for (size_t i = 0; i < count; ++i, p += 4)
    {
        const unsigned a = p[3];
        p[0] = static_cast<uint8_t>((p[0] * a + 127) / 255);
        p[1] = static_cast<uint8_t>((p[1] * a + 127) / 255);
        p[2] = static_cast<uint8_t>((p[2] * a + 127) / 255);
    }
}

Image* Image::create()
{
    Image* image = new Image();
    image->autorelease();
    return image;
}

bool Image::initWithImageFile(const std::string& filename, bool premultiply)
{
    FileUtils& files = FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(filename);
    if (!files.isFileExist(path))
    {
        ENGINE_LOG("Image: no file %s", filename.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes = files.getDataFromFile(path);
    if (!initWithImageData(bytes.data(), bytes.size(), premultiply))
    {
        ENGINE_LOG("Image: can't decode %s", path.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const uint8_t* data, size_t length, bool premultiplyAlpha)
{
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Eight bytes cover the longest signature compared below, so no test reads past the end. An
    // empty file stops here too.
    if (!data || length < 8)
    {
        ENGINE_LOG("Image: %zu bytes are no picture", length);
        return false;
    }
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    Format format = Format::Unknown;
    if (std::memcmp(data, kPngSignature, 8) == 0)
    {
        format = Format::Png;
        if (!decodePng(data, length, &pixels, &width, &height))
            return false;
    }
    else if (data[0] == 0xff && data[1] == 0xd8)
    {
        format = Format::Jpeg;
        if (!decodeJpeg(data, length, &pixels, &width, &height))
            return false;
    }
    else if ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
             (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42))
    {
        format = Format::Tiff;
        if (!decodeTiff(data, length, premultiplyAlpha, &pixels, &width, &height))
            return false;
    }
    else
    {
        ENGINE_LOG("Image: unknown picture format");
        return false;
    }
    // Only PNG needs this step: decodeTiff() was already told which form to give, and multiplying
    // its pixels here would apply alpha twice.
    if (premultiplyAlpha && format == Format::Png)
        Image::premultiplyAlpha(pixels);
    m_data.swap(pixels);
    m_width = width;
    m_height = height;
    m_format = format;
    // JPEG pixels are opaque, so they are premultiplied either way; TIFF pixels were made to match.
    m_isPremultiplied = premultiplyAlpha;
    return true;
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height, bool isPremultiplied)
{
    // The limit here is fixed and not the texture limit, so a raw image may be larger than a
    // texture can be. At 16384 on both sides the copy takes 1 GiB, which still fits a 32-bit
    // size_t.
    if (!rgba || width <= 0 || height <= 0 || width > kMaxRawSide || height > kMaxRawSide)
    {
        ENGINE_LOG("Image: raw data of %dx%d refused", width, height);
        return false;
    }
    m_data.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    m_width = width;
    m_height = height;
    // Only recorded: the pixels are stored as given, so a wrong flag is not corrected here.
    m_isPremultiplied = isPremultiplied;
    m_format = Format::Raw;
    return true;
}

std::vector<uint8_t> Image::encodePng(bool isToRGB) const
{
    if (m_data.empty())
    {
        ENGINE_LOG("Image: nothing to encode");
        return {};
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_width);
    image.height = static_cast<png_uint_32>(m_height);
    image.format = PNG_FORMAT_RGBA;
    // RGB output: libpng drops the alpha channel when the format says so; composite nothing.
    std::vector<uint8_t> rgb;
    const void* source = m_data.data();
    if (isToRGB)
    {
        image.format = PNG_FORMAT_RGB;
        rgb.resize(static_cast<size_t>(m_width) * m_height * 3);
        // Packs the pixels without alpha, as the source must match the format set above: pixel 2
        // moves from bytes 8-10 to 6-8. Premultiplied colours are not divided back.
        for (size_t i = 0, n = static_cast<size_t>(m_width) * m_height; i < n; ++i)
            std::memcpy(&rgb[i * 3], &m_data[i * 4], 3);
        source = rgb.data();
    }
    // Two passes: with a null buffer libpng only reports the size needed, and the second call
    // writes into a buffer of that size. The row stride 0 means rows follow each other with no
    // gap.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, source, 0, nullptr))
    {
        ENGINE_LOG("Image: png encode: %s", image.message);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, source, 0, nullptr))
    {
        ENGINE_LOG("Image: png encode: %s", image.message);
        return {};
    }
    // The second call stores the number of bytes it wrote in size.
    out.resize(size);
    return out;
}

std::vector<uint8_t> Image::encodeJpeg(int quality) const
{
    if (m_data.empty())
    {
        ENGINE_LOG("Image: nothing to encode");
        return {};
    }
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Errors in the libjpeg calls below come back here and end in an empty result, which
    // saveToFile() takes as failure.
    if (setjmp(error.jump))
    {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(m_width);
    info.image_height = static_cast<JDIMENSION>(m_height);
    info.input_components = 3;
    // Must be set before jpeg_set_defaults(), which derives the file's colour space from it.
    // Quality comes after, since the defaults would overwrite it.
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                static_cast<JDIMENSION>(m_width) * 3, 1);
    while (info.next_scanline < info.image_height)
    {
        // next_scanline is moved on by jpeg_write_scanlines(), so it serves as both loop counter
        // and source row.
        const uint8_t* src = m_data.data() + static_cast<size_t>(info.next_scanline) * m_width * 4;
        for (int x = 0; x < m_width; ++x)
            std::memcpy(&line[0][x * 3], src + x * 4, 3);
        jpeg_write_scanlines(&info, line, 1);
    }
    // Writes out the rest and sets buffer and size to their final values, so neither is read
    // before this.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    // The memory destination allocates with malloc and leaves the buffer to the caller;
    // jpeg_destroy_compress() doesn't free it.
    std::free(buffer);
    return out;
}

bool Image::saveToFile(const std::string& fullPath, bool isToRGB) const
{
    std::vector<uint8_t> bytes;
    // isToRGB matters for PNG alone; JPEG has no alpha, so encodeJpeg() drops it in any case and
    // uses its default quality.
    if (hasSuffix(fullPath, ".png"))
        bytes = encodePng(isToRGB);
    else if (hasSuffix(fullPath, ".jpg") || hasSuffix(fullPath, ".jpeg"))
        bytes = encodeJpeg();
    else
    {
        ENGINE_LOG("Image: can't save %s: not .png or .jpg", fullPath.c_str());
        return false;
    }
    // Both encoders return an empty vector on failure and have logged why, so no file is written.
    if (bytes.empty())
        return false;
    return FileUtils::getInstance().writeDataToFile(bytes, fullPath);
}

} // namespace engine
