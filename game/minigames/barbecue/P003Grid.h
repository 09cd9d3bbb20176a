#pragma once

#include "platform/base/Geometry.h"
#include "platform/scene/Node.h"

#include <functional>
#include <vector>

class P003Shape;
class VKSprite;

namespace engine
{
class DrawNode;
}

// The barbecue's grill: a grid of square cells (columns counted from the left edge, rows from the bottom
// edge, in this node's space) that records which food occupies each cell and shows green or red hint cells
// under a held food. Kept by the scene's "table" node; main thread only.
//
// The occupancy table holds borrowed food pointers: a food is freed (resetMap) before it leaves the grill.
// Cells outside the grid are never stored; every lookup outside answers null.
class P003Grid : public engine::Node
{
public:
    struct P003Vec2
    {
        int x = 0;
        int y = 0;
        bool operator==(const P003Vec2& other) const { return x == other.x && y == other.y; }
        bool operator!=(const P003Vec2& other) const { return !(*this == other); }
    };

    static constexpr const char* kGreenFile = "game/p003_bbq/green.png";
    static constexpr const char* kRedFile = "game/p003_bbq/red.png";
    static constexpr int kHintOpacity = 200;

    // Autoreleased; null when columns or rows are below 1 or the cell size is not positive (logged).
    static P003Grid* create(int columns, int rows, float cellSize);

    virtual float getCellSize() const { return m_cellSize; }
    virtual void setCellSize(float cellSize) { m_cellSize = cellSize; }
    int getColumns() const { return m_columns; }
    int getRows() const { return m_rows; }

    // The cell under a world point: floor of the node-space coordinate over the cell size, so a point on a
    // border belongs to the cell right of it or above it.
    P003Vec2 getCell(const engine::Vec2& world) const;
    // The cell's centre in this node's space.
    engine::Vec2 getCellPoint(const P003Vec2& cell) const;
    // True unless 0 <= x < columns and 0 <= y < rows.
    bool IsOutOf(int x, int y) const;
    // The occupant; null for a free cell or one outside the grid.
    P003Shape* getShape(const engine::Vec2& world) const;
    P003Shape* getShape(const P003Vec2& cell) const;

    // Whether every cell under the food's cell centres lies inside the grid and is free or its own. Calls
    // exactly one of the callbacks (both must be callable) before answering.
    bool test(P003Shape* shape, const std::function<void()>& onFit, const std::function<void()>& onMiss);
    // Frees the food's old cells, then covers the cells under its current cell centres (cells outside are
    // recorded in the food but not stored here).
    void updateMap(P003Shape* shape);
    // Frees every covered cell of the food that lies inside the grid; other foods stay.
    void resetMap(P003Shape* shape);

    // Moves the food's hint cells under its current cell centres: cells it left are hidden, cells under it
    // show green when free or its own, red when another food holds them. Hint sprites are made on first use.
    void showHintCell(P003Shape* shape);
    void showHintCell(int x, int y, P003Shape* occupant, P003Shape* shape);
    // Hides the hint sprites of the food's hint cells (cells without a sprite yet are skipped).
    void hideHintCell(P003Shape* shape);
    // Null until the cell has shown a hint, or outside the grid.
    VKSprite* getHintSprite(int x, int y) const;

    // Debugging aid: red cell borders.
    void showCanvas(int columns, int rows);

protected:
    P003Grid() = default;
    bool init(int columns, int rows, float cellSize);

private:
    void initGrid();
    void loadHintCell();

    float m_cellSize = 0.0f;
    std::vector<std::vector<P003Shape*>> m_map;
    // Children of this node.
    std::vector<std::vector<VKSprite*>> m_hintCells;
    engine::DrawNode* m_canvas = nullptr;
    int m_columns = 0;
    int m_rows = 0;
};
