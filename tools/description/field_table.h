// Every field of the data block by name, with the type of its elements and its kind, for the tools
// that list, check, extract and build shows.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "payload/layout.h"

namespace intro::description {

enum class ElementType { U8, I8, U16, Bytes };
enum class FieldKind { Setting, Table, State, Scratch, NotRead };

struct NamedField {
  std::string_view name;
  payload::DataField field;
  ElementType type;
  FieldKind kind;
  std::size_t elements() const { return type == ElementType::U16 ? field.size / 2u : field.size; }
};

// The data block's fields in stored order. `tune` is split into its not-read bytes, the note count
// and the notes, so that each has its own name.
std::span<const NamedField> namedFields();
std::optional<NamedField> findNamedField(std::string_view name);
std::string_view kindName(FieldKind kind);

}  // namespace intro::description
