// The context every result document of a run starts with: which program,
// build and machine produced it, and when.
#pragma once

#include <string>

#include "results/FieldTable.h"

namespace quarvel::results {

struct TMachineContext {
  std::string program, version, processorClass, target, os, cpu, cpuExtensions, compiler, compilerSettings;
  std::string dateTime;  // local, ISO 8601 with the offset from UTC
};

template <>
struct TFieldsOf<TMachineContext> {
  using T = TMachineContext;
  static constexpr auto fields = std::tuple{
      Field("program", &T::program),
      Required("version", &T::version),
      Field("processor_class", &T::processorClass),
      Field("target", &T::target),
      Field("os", &T::os),
      Field("cpu", &T::cpu),
      Field("cpu_extensions", &T::cpuExtensions),
      Field("compiler", &T::compiler),
      Field("compiler_settings", &T::compilerSettings),
      Field("date_time", &T::dateTime),
  };
};

// Adds the members of a context part to a document's context, after those
// it has.
template <class T>
void AddToContext(TJson& context, const T& part) {
  TJson members = ObjectJson(part);
  for (auto& [key, value] : members.items()) context[key] = std::move(value);
}

}  // namespace quarvel::results
