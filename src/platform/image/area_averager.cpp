/*
 * Averages rows in two passes that use whole-number weights. The constructor works out which
 * source pixels each target pixel covers; addRow() then reduces a source row to rowSums_ and
 * spreads that over the target rows it overlaps, and finishTargetRow() scales and writes a row
 * once its lower edge is reached. Rows must come in order, and the target memory must stay valid
 * until the last one is added.
 */
#include "image/area_averager.h"

#include <algorithm>
#include <stdexcept>

namespace image {

namespace {

template <int C>
void sumRow(const uchar* row, int targetWidth, const int* first, const int* count, const quint32* firstWeight,
            const quint32* lastWeight, quint32 fullWeight, quint32* out) {
    for (int x = 0; x < targetWidth; ++x, out += C) {
        const uchar* p = row + qsizetype(first[x]) * C;
        const int n = count[x];
        // A target pixel spans at least one source pixel, so a single tap occurs only when both
        // widths are equal.
        if (n == 1) {
            for (int c = 0; c < C; ++c) out[c] = firstWeight[x] * p[c];
            continue;
        }
        // Inner pixels share one weight, so they are added up first and multiplied once.
        quint32 middle[C] = {};
        for (int k = 1; k < n - 1; ++k)
            for (int c = 0; c < C; ++c) middle[c] += p[k * C + c];
        const uchar* last = p + qsizetype(n - 1) * C;
        for (int c = 0; c < C; ++c) out[c] = firstWeight[x] * p[c] + fullWeight * middle[c] + lastWeight[x] * last[c];
    }
}

}  // namespace

AreaAverager::AreaAverager(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, int channels,
                           uchar* target, qsizetype targetStride)
    : sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
      targetWidth_(targetWidth),
      targetHeight_(targetHeight),
      channels_(channels),
      target_(target),
      targetStride_(targetStride) {
    // Checked before the divisions by the target width; the shrink-only rule also means that a
    // source row meets at most two target rows.
    if (targetWidth < 1 || targetHeight < 1 || targetWidth > sourceWidth || targetHeight > sourceHeight ||
        channels < 1 || channels > 4)
        throw std::invalid_argument("AreaAverager: target must be a non-empty shrink of the source");
    first_.resize(targetWidth);
    count_.resize(targetWidth);
    firstWeight_.resize(targetWidth);
    lastWeight_.resize(targetWidth);
    const qint64 sw = sourceWidth, tw = targetWidth;
    for (qint64 x = 0; x < tw; ++x) {
        // Shrinking 5 pixels to 3, target pixel 1 spans [5, 10) with 3 units per source pixel: it
        // takes source pixels 1 to 3 with weights 1, 3 and 1. The weights of a target pixel add up
        // to sourceWidth, so a row sum is at most 255 × sourceWidth, which fits 32 bits up to a
        // width of 16,843,009.
        const qint64 begin = x * sw, end = (x + 1) * sw;  // in units of 1/tw source pixel
        const qint64 first = begin / tw;
        // Rounds up and steps back one because end is exclusive: in the same example end = 15
        // gives source pixel 4, not 5.
        const qint64 last = (end + tw - 1) / tw - 1;
        first_[x] = int(first);
        count_[x] = int(last - first + 1);
        firstWeight_[x] = quint32(std::min((first + 1) * tw, end) - begin);
        lastWeight_[x] = last == first ? 0 : quint32(end - last * tw);
    }
    rowSums_.resize(qsizetype(targetWidth) * channels);
    current_.assign(rowSums_.size(), 0);
    scale_ = 1.0 / (double(sourceWidth) * double(sourceHeight));
}

void AreaAverager::addRow(const uchar* row) {
    if (done()) throw std::logic_error("AreaAverager: more rows than the source has");
    const quint32 full = quint32(targetWidth_);
    switch (channels_) {
    case 1: sumRow<1>(row, targetWidth_, first_.data(), count_.data(), firstWeight_.data(), lastWeight_.data(), full, rowSums_.data()); break;
    case 2: sumRow<2>(row, targetWidth_, first_.data(), count_.data(), firstWeight_.data(), lastWeight_.data(), full, rowSums_.data()); break;
    case 3: sumRow<3>(row, targetWidth_, first_.data(), count_.data(), firstWeight_.data(), lastWeight_.data(), full, rowSums_.data()); break;
    default: sumRow<4>(row, targetWidth_, first_.data(), count_.data(), firstWeight_.data(), lastWeight_.data(), full, rowSums_.data()); break;
    }

    // This source row spans [pos, end) in units of 1/targetHeight source row;
    // target row y spans [y × sourceHeight, (y + 1) × sourceHeight).
    const qint64 th = targetHeight_, sh = sourceHeight_;
    // With 5 rows shrunk to 3, source row 1 spans [3, 6) and the first boundary is 5: weight 2
    // goes to target row 0, which is then finished, and weight 1 to target row 1. The last source
    // row ends exactly on the last boundary, so no target row stays open.
    qint64 pos = sourceRow_ * th;
    const qint64 end = pos + th;
    const qsizetype n = qsizetype(rowSums_.size());
    while (pos < end) {
        const qint64 boundary = (targetRow_ + 1) * sh;
        const qint64 stop = std::min(end, boundary);
        const quint64 weight = quint64(stop - pos);
        quint64* acc = current_.data();
        const quint32* sums = rowSums_.data();
        for (qsizetype k = 0; k < n; ++k) acc[k] += weight * sums[k];
        pos = stop;
        if (stop == boundary) finishTargetRow(targetRow_++, current_);
    }
    ++sourceRow_;
}

void AreaAverager::finishTargetRow(int y, std::vector<quint64>& sums) {
    uchar* out = target_ + qsizetype(y) * targetStride_;
    const double scale = scale_;
    const qsizetype n = qsizetype(sums.size());
    // Adding 0.5 before the cast rounds to nearest. All weights of a sample add up to sourceWidth
    // × sourceHeight, so a fully white area comes to about 255.5 and is cut to 255.
    for (qsizetype k = 0; k < n; ++k) out[k] = uchar(double(sums[k]) * scale + 0.5);
    std::fill(sums.begin(), sums.end(), 0);
}

}  // namespace image
