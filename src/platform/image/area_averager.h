#pragma once

#include <QtGlobal>

#include <vector>

// Shrinks a picture by area averaging: every target pixel is the mean of the
// source area it covers, a source pixel that it covers only partly weighted by
// the covered fraction. Source rows are fed one at a time from top to bottom,
// so the source never has to sit in memory whole.
//
// Sums are kept as exact integers: along a row a source pixel weighs its
// overlap with the target pixel in units of 1/(source width × target width),
// and likewise down the columns; only the final division rounds.
namespace image {

class AreaAverager {
public:
    // 8-bit samples, `channels` (1 to 4) interleaved per pixel. The target
    // must not be larger than the source in either direction, and not empty.
    AreaAverager(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, int channels,
                 uchar* target, qsizetype targetStride);

    // Adds the next source row (sourceWidth × channels samples).
    void addRow(const uchar* row);
    // Whether every source row has been added (and so every target row written).
    bool done() const { return sourceRow_ == sourceHeight_; }

private:
    void finishTargetRow(int y, std::vector<quint64>& sums);

    int sourceWidth_, sourceHeight_, targetWidth_, targetHeight_, channels_;
    uchar* target_;
    qsizetype targetStride_;

    // Horizontal taps of each target pixel: the source pixels from first_[x]
    // to first_[x] + count_[x] - 1, the first and last weighted by
    // firstWeight_[x] and lastWeight_[x] and all others by targetWidth_.
    std::vector<int> first_, count_;
    std::vector<quint32> firstWeight_, lastWeight_;

    std::vector<quint32> rowSums_;                // the current source row, averaged along x
    std::vector<quint64> current_, next_;         // column sums of the open target rows
    int sourceRow_ = 0;
    int targetRow_ = 0;
    double scale_;                                // 1 / (sourceWidth × sourceHeight)
};

}  // namespace image
