#pragma once

#include <QObject>

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ostrane::test {

/// One test class of a grouped test runner.
struct RegisteredTest {
    std::function<void()> initMain;
    std::function<std::unique_ptr<QObject>()> create;
    /// The application the class runs in: the one its test file was built for (QTEST_MAIN's
    /// choice), so that the runner's main, compiled once for every runner, needs neither GUI module.
    std::function<std::unique_ptr<QCoreApplication>(int &argc, char **argv)> createApplication;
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
    test.createApplication = [](int &argc, char **argv) -> std::unique_ptr<QCoreApplication> {
#if defined(QT_WIDGETS_LIB)
        auto app = std::make_unique<QApplication>(argc, argv);
#elif defined(QT_GUI_LIB)
        auto app = std::make_unique<QGuiApplication>(argc, argv);
#else
        auto app = std::make_unique<QCoreApplication>(argc, argv);
#endif
#if defined(QT_GUI_LIB)
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
#endif
        return app;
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
