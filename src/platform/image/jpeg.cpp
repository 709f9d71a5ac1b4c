/*
 * Reads a JPEG row by row and writes one to memory, turning libjpeg's fatal errors into return
 * values or exceptions. For reading, start() must succeed before readRow() is called; it parses
 * the header, applies the size limits, collects the EXIF and ICC data and picks grey or RGB
 * output. For writing, writeJpeg() checks its arguments and lets encode() do the library work, so
 * that the exception is thrown only after the jump has landed. Both directions share the same
 * error manager.
 */
#include "image/jpeg.h"

#include "image/limits.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <jerror.h>

namespace image {

namespace {

constexpr char kExifHeader[] = "Exif\0\0";  // 6 bytes with the implicit terminator
constexpr int kExifHeaderSize = 6;
constexpr unsigned kMaxMarkerPayload = 65533;

// libjpeg reports fatal errors through error_exit, which must not return: it
// jumps back to the setjmp of the call that is running. Only plain C data
// lives between a setjmp and the library calls that may jump.
struct ErrorManager {
    // Must stay the first member: the library knows only this part, and onFatalError() casts its
    // address back to the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onFatalError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (damaged but readable data) are not printed; the picture is read
// as far as it goes, as every other reader does.
void onMessage(j_common_ptr) {}

void installErrorManager(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = onFatalError;
    err.pub.output_message = onMessage;
    err.message[0] = '\0';
}

}  // namespace

// The library structs point at each other, so they live in one heap object whose addresses stay
// fixed.
struct JpegReader::State {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    bool created = false;
};

JpegReader::JpegReader(QByteArray data) : s_(std::make_unique<State>()), data_(std::move(data)) {}

JpegReader::~JpegReader() {
    // Only a decoder that was really created is destroyed; data that is no JPEG never gets that
    // far.
    if (s_->created) jpeg_destroy_decompress(&s_->cinfo);
}

bool looksLikeJpeg(const QByteArray& data) {
    return data.size() > 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 && uchar(data[2]) == 0xFF;
}

bool JpegReader::start() {
    // The created test also blocks a second try after a failure inside the library, whose
    // half-used state cannot be started again.
    if (started_ || s_->created) return false;
    if (!looksLikeJpeg(data_)) {
        error_ = QStringLiteral("not a JPEG");
        return false;
    }
    jpeg_decompress_struct& cinfo = s_->cinfo;
    installErrorManager(s_->err);
    cinfo.err = &s_->err.pub;
    // Returns 0 when set and 1 when onFatalError() jumps back, so this branch runs only after a
    // failure in one of the library calls below.
    if (setjmp(s_->err.jump)) {
        error_ = QString::fromLatin1(s_->err.message);
        // Whole-picture buffers past the memory bound: the library asks for a
        // backing store, which this build has none of, or runs out of memory.
        const int code = s_->err.pub.msg_code;
        if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) tooLarge_ = true;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    s_->created = true;
    // Has to follow the creation, which sets up the memory manager that holds this limit.
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    // The library reads straight from data_ without copying, so data_ must stay unchanged while
    // rows are being read.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data_.constData()),
                 static_cast<unsigned long>(data_.size()));
    // Markers are kept only if asked for before the header is read: APP1 carries EXIF, APP2 the
    // ICC profile, and the length limit lets each be saved whole.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    declaredSize_ = QSize(int(cinfo.image_width), int(cinfo.image_height));
    // Tested before jpeg_start_decompress(), which allocates the working buffers for the picture.
    if (exceedsPixelBound(cinfo.image_width, cinfo.image_height)) {
        tooLarge_ = true;
        error_ = QStringLiteral("picture too large: %1 × %2 pixels").arg(cinfo.image_width).arg(cinfo.image_height);
        return false;
    }

    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        // APP1 is used for other metadata too, so the header bytes are compared; the length must
        // exceed 6, so a header with nothing behind it is passed over.
        if (m->marker == JPEG_APP0 + 1 && m->data_length > unsigned(kExifHeaderSize) &&
            std::memcmp(m->data, kExifHeader, kExifHeaderSize) == 0) {
            exif_ = QByteArray(reinterpret_cast<const char*>(m->data) + kExifHeaderSize,
                               qsizetype(m->data_length) - kExifHeaderSize);
            break;
        }
    }
    JOCTET* icc = nullptr;
    unsigned int iccSize = 0;
    // Joins the profile from its saved APP2 pieces into a malloc'ed block that the caller must
    // free, hence the copy and the free.
    if (jpeg_read_icc_profile(&cinfo, &icc, &iccSize) && icc) {
        icc_ = QByteArray(reinterpret_cast<const char*>(icc), qsizetype(iccSize));
        std::free(icc);
    }

    // The output colours must be chosen after the header is read and before decompression starts.
    // Grey stays at one channel, and CMYK and YCCK are refused.
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo.out_color_space = JCS_GRAYSCALE;
        channels_ = 1;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        unsupportedColors_ = true;
        error_ = QStringLiteral("CMYK JPEG");
        return false;
    default:
        cinfo.out_color_space = JCS_RGB;
        channels_ = 3;
        break;
    }
    jpeg_start_decompress(&cinfo);
    width_ = int(cinfo.output_width);
    height_ = int(cinfo.output_height);
    started_ = true;
    return true;
}

// The buffer must hold width_ × channels_ bytes. Returns false before a successful start(), after
// the last row and on a failure.
bool JpegReader::readRow(uchar* row) {
    if (!started_ || rowsRead_ >= height_) return false;
    jpeg_decompress_struct& cinfo = s_->cinfo;
    // The jump target set in start() died when that call returned, so each call sets its own.
    if (setjmp(s_->err.jump)) {
        error_ = QString::fromLatin1(s_->err.message);
        // After a fatal error the decoder is unusable; clearing this makes later calls return
        // false without entering the library.
        started_ = false;
        return false;
    }
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return false;
    ++rowsRead_;
    // The rest of the file (trailing markers) is of no interest; the reader
    // is destroyed without jpeg_finish_decompress.
    return true;
}

namespace {

// Lives in writeJpeg()'s frame, not in encode()'s, so a jump skips no destructor and the buffer is
// freed after the result is copied or the exception is thrown.
struct WriteState {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ~WriteState() {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

// Runs the encoder; false with the library's message in `state.err` on failure.
bool encode(WriteState& state, const uchar* pixels, int width, int height, qsizetype stride, int channels,
            const JpegWriteOptions& options) {
    jpeg_compress_struct& cinfo = state.cinfo;
    installErrorManager(state.err);
    cinfo.err = &state.err.pub;
    jpeg_create_compress(&cinfo);
    if (setjmp(state.err.jump)) return false;
    // Starting from a null buffer, the library allocates and enlarges it with malloc; the final
    // address and size are in place after jpeg_finish_compress().
    jpeg_mem_dest(&cinfo, &state.buffer, &state.size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = channels;
    cinfo.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Needs the input colour space set above, and resets the other parameters, so quality and
    // sampling have to follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // The defaults store the colour channels of an RGB picture at half resolution; factors of 1
    // keep every component at full size.
    if (!options.subsampleChroma) {
        for (int c = 0; c < cinfo.num_components; ++c) {
            cinfo.comp_info[c].h_samp_factor = 1;
            cinfo.comp_info[c].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&cinfo, TRUE);
    const qsizetype exifSize = options.exif.size() + kExifHeaderSize;
    // A block too large for one marker is left out without an error: with the 6 header bytes, at
    // most 65527 bytes of EXIF fit. Markers must be written after jpeg_start_compress() and before
    // the first row.
    if (!options.exif.isEmpty() && exifSize <= qsizetype(kMaxMarkerPayload)) {
        jpeg_write_m_header(&cinfo, JPEG_APP0 + 1, unsigned(exifSize));
        for (int i = 0; i < kExifHeaderSize; ++i) jpeg_write_m_byte(&cinfo, kExifHeader[i]);
        for (char c : options.exif) jpeg_write_m_byte(&cinfo, uchar(c));
    }
    if (!options.icc.isEmpty())
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(options.icc.constData()),
                               unsigned(options.icc.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row[1] = {const_cast<uchar*>(pixels + qsizetype(cinfo.next_scanline) * stride)};
        jpeg_write_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

QByteArray writeJpeg(const uchar* pixels, int width, int height, qsizetype stride, int channels,
                     const JpegWriteOptions& options) {
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 3))
        throw std::invalid_argument("writeJpeg: bad picture dimensions");
    WriteState state;
    if (!encode(state, pixels, width, height, stride, channels, options))
        throw std::runtime_error(std::string("JPEG encoding failed: ") + state.err.message);
    return QByteArray(reinterpret_cast<const char*>(state.buffer), qsizetype(state.size));
}

}  // namespace image
