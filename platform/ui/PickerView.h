#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponents(PickerView&) = 0;
    virtual int numberOfRowsInComponent(PickerView&, int component) = 0;
};

// Every method is optional.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> titleForRow(PickerView&, int /*row*/, int /*component*/) {
        return std::nullopt;
    }
    // Only for a row the user settled on, never for selectRow.
    virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) {}
    virtual std::optional<double> rowHeightForComponent(PickerView&, int) { return std::nullopt; }
    virtual std::optional<double> widthForComponent(PickerView&, int) { return std::nullopt; }
};

// Wheels side by side, one per component, each with its rows from the data
// source. Each component has a selected row: 0 when it has rows, -1 when it
// has none. Counts are read at the first query after a data source is set and
// again on reload; a reload keeps each selection where the new rows have it
// and moves it to the last row otherwise.
class PickerView : public View {
public:
    static constexpr int kNoRow = -1;
    static constexpr double kDefaultRowHeight = 32;

    static std::shared_ptr<PickerView> create(const Rect& frame = {});
    explicit PickerView(const Rect& frame = {});

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> ds);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> d) { delegate_ = std::move(d); }

    bool showsSelectionIndicator() const { return showsIndicator_; }
    void setShowsSelectionIndicator(bool on) { showsIndicator_ = on; }

    int numberOfComponents() const;
    int numberOfRowsInComponent(int component) const;
    // The delegate's title, or "" when it gives none.
    std::string titleForRow(int row, int component) const;
    double rowHeightForComponent(int component) const;

    void reloadAllComponents();
    void reloadComponent(int component);

    // kNoRow when the component has no rows or does not exist.
    int selectedRowInComponent(int component) const;
    // Programmatic: the delegate hears nothing; a row out of range is ignored.
    void selectRow(int row, int component, bool animated);
    // The user turned the wheel to the row: selects it and tells the delegate.
    // False (nothing happens) when the row is out of range.
    bool userSelectRow(int row, int component);

    // Where a component's wheel is, and where its row sits now.
    Rect rectForComponent(int component) const;
    Rect rectForRow(int row, int component) const;

    // A tap on a row in view turns the wheel to it; a drag turns it by the
    // rows the finger travelled.
    void touchesBegan(const TouchList& touches, const Event& event) override;
    void touchesMoved(const TouchList& touches, const Event& event) override;
    void touchesEnded(const TouchList& touches, const Event& event) override;
    void touchesCancelled(const TouchList& touches, const Event& event) override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    void ensureLoaded() const;
    void readComponent(int component) const;

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    bool showsIndicator_ = false;
    gfx::Font font_ = gfx::Font::systemFont(21);
    // Counts and selections as last read from the data source.
    mutable bool loaded_ = false;
    mutable std::vector<int> rowCounts_;
    mutable std::vector<int> selected_;
    std::optional<Point> touchStart_;
};

} // namespace ui
