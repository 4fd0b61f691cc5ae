// A picture reduced to the mean colour of each cell of a coarse grid, and the distance of two
// such grids. Comparing a live frame with a reference this way forgives what moves a little
// (particles, the train, the clock's digits, a camera a moment further on) and still tells
// the room from a black, blank or garbled screen.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

struct PictureGrid {
    int columns = 0, rows = 0;
    std::vector<double> rgb;  // 3 means per cell, row by row, in 8-bit steps
};

// `pixels` holds `height` rows of `width` pixels, `channels` bytes each (red, green and blue
// first), `stride` bytes from one row to the next. Every pixel counts in exactly one cell.
inline PictureGrid AveragePictureGrid(const uint8_t* pixels, int width, int height, size_t stride, int channels,
                                      int columns, int rows) {
    PictureGrid grid{columns, rows, std::vector<double>(size_t(columns) * size_t(rows) * 3)};
    std::vector<size_t> counts(size_t(columns) * size_t(rows));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * stride;
        const size_t cellRow = size_t(y) * size_t(rows) / size_t(height);
        for (int x = 0; x < width; ++x) {
            const size_t cell = cellRow * size_t(columns) + size_t(x) * size_t(columns) / size_t(width);
            const uint8_t* p = row + size_t(x) * size_t(channels);
            for (size_t c = 0; c < 3; ++c) grid.rgb[cell * 3 + c] += p[c];
            ++counts[cell];
        }
    }
    for (size_t cell = 0; cell < counts.size(); ++cell)
        for (size_t c = 0; c < 3; ++c) grid.rgb[cell * 3 + c] /= double(counts[cell] ? counts[cell] : 1);
    return grid;
}

// The mean absolute difference of the cells' colours, over the three channels; -1 when the
// grids differ in shape.
inline double PictureGridDifference(const PictureGrid& a, const PictureGrid& b) {
    if (a.columns != b.columns || a.rows != b.rows || a.rgb.empty()) return -1;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::fabs(a.rgb[i] - b.rgb[i]);
    return sum / double(a.rgb.size());
}
