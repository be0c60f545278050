#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ostrane::test {

/// One test class of a grouped test runner.
struct RegisteredTest {
    std::function<void()> initMain;
    std::function<std::unique_ptr<QObject>()> create;
    const char *sourceFile = nullptr;
};

/// The test classes linked into this runner, by class name.
inline std::map<std::string, RegisteredTest> &registeredTests()
{
    static std::map<std::string, RegisteredTest> tests;
    return tests;
}

template<typename T>
int registerTest(const char *name, const char *sourceFile)
{
    RegisteredTest test;
    test.sourceFile = sourceFile;
    test.create = [] { return std::make_unique<T>(); };
    test.initMain = [] {
        if constexpr (requires { T::initMain(); })
            T::initMain();
    };
    registeredTests().emplace(name, std::move(test));
    return 0;
}

} // namespace ostrane::test

/// Takes the place of QTEST_MAIN: the class joins its folder's test runner, which CTest starts
/// once per class with the class name as first argument.
#define OSTRANE_TEST_MAIN(TestClass)                                                                                   \
    [[maybe_unused]] static const int ostraneTestRegistration##TestClass =                                             \
        ::ostrane::test::registerTest<TestClass>(#TestClass, __FILE__);
