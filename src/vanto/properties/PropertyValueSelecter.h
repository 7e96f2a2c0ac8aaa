#pragma once

// Lists of values the property window offers for a property, by holder
// name and property name.  The registry exists only in design mode.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vanto::properties {

class PropertyValueSelecter {
public:
    virtual ~PropertyValueSelecter() = default;
};

class StringListPropertyValueSelecter : public PropertyValueSelecter {
public:
    virtual bool option1() const { return false; }
    virtual bool option2() const { return false; }
    virtual bool option3() const { return false; }
    virtual bool is_string_list() const { return true; }
    // Builds the list when the class computes it; the number of texts.
    virtual std::size_t count() = 0;
    // The text at index, 0 to count() - 1.
    virtual std::string item(std::size_t index) = 0;
};

class StringsContainerPropertyValueSelecter : public StringListPropertyValueSelecter {
public:
    StringsContainerPropertyValueSelecter(std::vector<std::string> items, bool option1, bool option2, bool option3)
        : items_(std::move(items)), option1_(option1), option2_(option2), option3_(option3)
    {
    }

    bool option1() const override { return option1_; }
    bool option2() const override { return option2_; }
    bool option3() const override { return option3_; }
    std::size_t count() override { return items_.size(); }
    // Empty past the end: the window may ask with a stale index.
    std::string item(std::size_t index) override { return index < items_.size() ? items_[index] : std::string(); }

private:
    std::vector<std::string> items_;
    bool option1_;
    bool option2_;
    bool option3_;
};

// Base of selecters that let the designer pick a value on the screen.  The
// property window starts one with the property's value, polls it until it
// is done, takes its result when it has one, and stops it.
class CustomPropertyValueSelecter : public PropertyValueSelecter {
public:
    virtual void start(const std::string& value) = 0;
    virtual void stop() = 0;
    virtual bool has_result() const = 0;
    virtual std::string result() const = 0;
    // True once the pick is over or was never under way.
    virtual bool poll() = 0;
};

class PropertyValueSelecters {
public:
    void add(const std::string& holder_name, const std::string& property_name,
             std::shared_ptr<PropertyValueSelecter> selecter);
    std::shared_ptr<PropertyValueSelecter> find(const std::string& holder_name,
                                                const std::string& property_name) const;

private:
    std::map<std::string, std::map<std::string, std::shared_ptr<PropertyValueSelecter>>> selecters_;
};

// Creates the empty process-wide registry, replacing an earlier one.
void make_property_value_selecters();
void clear_property_value_selecters();
PropertyValueSelecters* property_value_selecters();

std::shared_ptr<StringsContainerPropertyValueSelecter> make_selecter_from_strings(
    const std::vector<std::string>& items, bool option1, bool option2, bool option3);
// Splits the text at every ";" and trims each piece (see split_list).
std::shared_ptr<StringsContainerPropertyValueSelecter> make_selecter_from_text(
    std::string_view text, bool option1, bool option2, bool option3);

} // namespace vanto::properties
