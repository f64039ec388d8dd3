"""Behaviour every Python-visible function of both modules shares: argument
binding, introspection, exception translation, import machinery."""

import importlib
import importlib.util
import inspect
import pickle
import sys

import pytest

from conftest import run_python

# (module, function, parameters, annotations)
REWRITE_ANNOTATIONS = {"subfile": "str", "replacementFile": "str", "return": "str"}
FUNCTIONS = [
    ("c_vernifier.cue_rewrite", "cue_rewrite_py", ("subfile", "replacementFile"), REWRITE_ANNOTATIONS),
    ("c_vernifier.cue_rewrite", "overwrite_subs", ("subfile", "replacementFile"), REWRITE_ANNOTATIONS),
    ("c_vernifier.cue_rewrite", "find_key_by_string_wrapper", ("py_dictionary", "target_string", "search_array"), {}),
    ("c_vernifier.cue_align", "find_intersections", ("set_a_dicts", "set_b_dicts"), {}),
    ("c_vernifier.cue_align", "interval_to_dict", ("interval",), {}),
    ("c_vernifier.cue_align", "match_to_dict", ("match",), {}),
]
MODULES = sorted({module for module, *_ in FUNCTIONS})


def function(module, name):
    return getattr(importlib.import_module(module), name)


def count_message(name, expected, given):
    plural = "" if expected == 1 else "s"
    return f"{name}() takes exactly {expected} positional argument{plural} ({given} given)"


def binding_cases(name, params):
    n = len(params)
    values = ["x"] * n
    kw = dict(zip(params, values))
    cases = [
        ((), {}, count_message(name, n, 0)),
        (tuple(values[:-1]), {}, count_message(name, n, n - 1)),
        (tuple(values) + ("extra",), {}, count_message(name, n, n + 1)),
        (tuple(values) + ("extra",), kw, count_message(name, n, n + 1)),
        # keyword calls that leave a parameter out count up to the first one missing
        ((), {k: v for k, v in kw.items() if k != params[0]}, count_message(name, n, 0)),
        ((), {k: v for k, v in kw.items() if k != params[-1]}, count_message(name, n, n - 1)),
        ((), dict(kw, bogus=1), f"{name}() got an unexpected keyword argument 'bogus'"),
        (tuple(values), {params[0]: "again"}, f"{name}() got multiple values for keyword argument '{params[0]}'"),
    ]
    if n > 1:
        # a missing parameter is reported before a surplus keyword
        cases.append(((values[0],), {"bogus": 1}, count_message(name, n, 1)))
    return cases


BINDING = [
    pytest.param(module, name, args, kwargs, message, id=f"{name}-{i}")
    for module, name, params, _ in FUNCTIONS
    for i, (args, kwargs, message) in enumerate(binding_cases(name, params))
]


@pytest.mark.parametrize("module,name,args,kwargs,message", BINDING)
def test_argument_binding_messages(module, name, args, kwargs, message):
    with pytest.raises(TypeError) as info:
        function(module, name)(*args, **kwargs)
    assert str(info.value) == message


@pytest.mark.parametrize("module,name,params,annotations", FUNCTIONS)
def test_non_string_keyword_names_are_refused(module, name, params, annotations, toolkit_probe):
    func = function(module, name)
    # A non-string keyword name can only arrive through a raw vectorcall.
    with pytest.raises(TypeError) as info:
        toolkit_probe.vectorcall(func, ("x",) * (len(params) - 1), (params[-1], 5), ("x", "y"))
    assert str(info.value) == f"{name}() keywords must be strings"


@pytest.mark.parametrize("module,name,params,annotations", FUNCTIONS)
def test_introspects_like_a_python_function(module, name, params, annotations):
    mod = importlib.import_module(module)
    func = getattr(mod, name)
    assert func.__name__ == name
    assert func.__qualname__ == name
    assert func.__module__ == module
    assert func.__globals__ is vars(mod)
    assert func.__code__.co_varnames[: func.__code__.co_argcount] == params
    assert func.__defaults__ is None and func.__kwdefaults__ is None
    assert func.__annotations__ == annotations
    assert list(inspect.signature(func).parameters) == list(params)
    assert pickle.loads(pickle.dumps(func)) is func


def test_signature_shows_string_annotations():
    from c_vernifier import cue_rewrite

    assert str(inspect.signature(cue_rewrite.overwrite_subs)) == "(subfile: 'str', replacementFile: 'str') -> 'str'"


def test_method_binds_to_its_instance_and_checks_it():
    from c_vernifier.cue_align import PyIntervalSearch

    method = PyIntervalSearch.find_overlapping_intervals
    assert method.__qualname__ == "PyIntervalSearch.find_overlapping_intervals"
    assert method.__doc__ == "Wrapper for the find_overlapping_intervals method."
    assert list(inspect.signature(method).parameters) == ["self", "start_q", "end_q"]
    index = PyIntervalSearch([])
    assert list(inspect.signature(index.find_overlapping_intervals).parameters) == ["start_q", "end_q"]
    assert method(index, 0, 1) == [] and method.__get__(index)(end_q=1, start_q=0) == []
    with pytest.raises(
        TypeError, match=r"find_overlapping_intervals\(\) takes exactly 2 positional arguments \(1 given\)"
    ):
        index.find_overlapping_intervals(0)
    with pytest.raises(
        TypeError, match="requires a 'c_vernifier.cue_align.PyIntervalSearch' object but received a 'int'"
    ):
        method(5, 0, 1)
    with pytest.raises(TypeError, match="needs an argument"):
        method()


def test_binds_as_a_method_through_get():
    from c_vernifier import cue_rewrite

    class Holder(str):
        rewrite = cue_rewrite.overwrite_subs

    assert Holder.rewrite is cue_rewrite.overwrite_subs
    bound = Holder("ep01.txt").rewrite
    assert bound.__self__ == "ep01.txt"
    with pytest.raises(TypeError, match="expected str, got Holder"):
        bound("words.json")


@pytest.mark.parametrize(
    "args,kwargs,expected",
    [
        ((1,), {}, (1, "unset", "unset")),
        ((1, 2), {}, (1, 2, "unset")),
        ((1,), {"third": 3}, (1, "unset", 3)),
        ((), {"first": 1, "second": 2}, (1, 2, "unset")),
        ((), {}, "bind_optional() takes at least 1 positional argument (0 given)"),
        ((), {"second": 2}, "bind_optional() takes at least 1 positional argument (0 given)"),
        ((1, 2, 3, 4), {}, "bind_optional() takes at most 3 positional arguments (4 given)"),
        ((1, 2), {"second": 2}, "bind_optional() got multiple values for keyword argument 'second'"),
        ((1,), {"fourth": 4}, "bind_optional() got an unexpected keyword argument 'fourth'"),
    ],
)
def test_optional_parameters_bind_or_say_what_was_expected(toolkit_probe, args, kwargs, expected):
    if isinstance(expected, tuple):
        assert toolkit_probe.bind_optional(*args, **kwargs) == expected
        return
    with pytest.raises(TypeError) as info:
        toolkit_probe.bind_optional(*args, **kwargs)
    assert str(info.value) == expected


@pytest.mark.parametrize(
    "args,kwargs,expected",
    [
        ((1,), {}, (1, "unset")),
        ((1,), {"flag": 2}, (1, 2)),
        ((), {"first": 1, "flag": 2}, (1, 2)),
        ((1, 2), {}, "bind_keyword_only() takes exactly 1 positional argument (2 given)"),
        ((1, 2), {"flag": 2}, "bind_keyword_only() takes exactly 1 positional argument (2 given)"),
        ((), {"flag": 2}, "bind_keyword_only() takes exactly 1 positional argument (0 given)"),
    ],
)
def test_keyword_only_parameters_are_refused_by_position(toolkit_probe, args, kwargs, expected):
    if isinstance(expected, tuple):
        assert toolkit_probe.bind_keyword_only(*args, **kwargs) == expected
        return
    with pytest.raises(TypeError) as info:
        toolkit_probe.bind_keyword_only(*args, **kwargs)
    assert str(info.value) == expected


@pytest.mark.parametrize(
    "kind,exc_type,message",
    [
        ("bad_alloc", MemoryError, "std::bad_alloc"),
        ("bad_cast", TypeError, "std::bad_cast"),
        ("bad_typeid", TypeError, "std::bad_typeid"),
        ("domain_error", ValueError, "domain"),
        ("invalid_argument", ValueError, "invalid"),
        ("ios_failure", OSError, "io"),
        ("out_of_range", IndexError, "range"),
        ("overflow_error", OverflowError, "overflow"),
        ("range_error", ArithmeticError, "range error"),
        ("underflow_error", ArithmeticError, "underflow"),
        ("runtime_error", RuntimeError, "runtime"),
        ("logic_error", RuntimeError, "logic"),
        ("int", RuntimeError, "Unknown exception"),
        ("other", RuntimeError, "Unknown exception"),
    ],
)
def test_cpp_exceptions_translate_by_the_first_matching_kind(toolkit_probe, kind, exc_type, message):
    with pytest.raises(exc_type) as info:
        toolkit_probe.raise_cpp(kind)
    assert type(info.value) is exc_type
    assert str(info.value).startswith(message)


@pytest.mark.parametrize("kind", ["bad_alloc", "invalid_argument", "runtime_error", "other"])
@pytest.mark.parametrize("unlocked", [False, True])
def test_a_python_error_already_set_outlives_a_cpp_exception(toolkit_probe, kind, unlocked):
    raised = LookupError("raised first")
    with pytest.raises(LookupError) as info:
        toolkit_probe.raise_cpp_over(raised, kind, unlocked)
    assert info.value is raised


@pytest.mark.parametrize("module", MODULES)
def test_reimport_after_removal_gives_the_same_module(module):
    first = importlib.import_module(module)
    first.__dict__["marker"] = object()
    del sys.modules[module]
    try:
        second = importlib.import_module(module)
        assert second is first and second.marker is first.marker
        assert sys.modules[module] is first
    finally:
        sys.modules[module] = first
        del first.__dict__["marker"]


@pytest.mark.parametrize("module", MODULES)
def test_module_surface(module):
    mod = importlib.import_module(module)
    assert mod.__doc__ is None
    assert mod.__builtins__ is importlib.import_module("builtins")
    assert mod.__name__ == module and mod.__package__ == "c_vernifier"
    assert mod.__file__ == mod.__spec__.origin


@pytest.mark.skipif(importlib.util.find_spec("_testcapi") is None, reason="needs CPython's _testcapi")
@pytest.mark.parametrize("module", MODULES)
def test_second_interpreter_is_refused(module):
    code = f"""
        import _testcapi, os, sys
        import {module}
        r, w = os.pipe()
        script = (
            "import os\\n"
            "try:\\n"
            "    import {module}\\n"
            "    msg = 'imported'\\n"
            "except ImportError as e:\\n"
            "    msg = str(e)\\n"
            f"os.write({{w}}, msg.encode())\\n"
        )
        _testcapi.run_in_subinterp(script)
        print(os.read(r, 1000).decode())
    """
    proc = run_python(code)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == (
        "Interpreter change detected - this module can only be loaded into one interpreter per process."
    )


@pytest.mark.parametrize("module", MODULES)
def test_version_mismatch_warns_and_a_failed_init_starts_afresh(module):
    code = f"""
        import sys, traceback, warnings
        real = sys.version_info
        sys.version_info = (3, 12, 0, "final", 0)
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            import {module} as first
        print([str(w.message) for w in caught if w.category is RuntimeWarning])
        del sys.modules["{module}"]
        # A fresh interpreter state is not needed: the same object comes back
        # without running the version check again.
        import {module} as again
        print(again is first)
    """
    proc = run_python(code)
    assert proc.returncode == 0, proc.stderr
    lines = proc.stdout.splitlines()
    assert lines[0] == repr(
        [f"compile time Python version 3.13 of module '{module}' does not match runtime version 3.12"]
    )
    assert lines[1] == "True"

    failing = f"""
        import sys, traceback, warnings
        real = sys.version_info
        sys.version_info = (4, 0, 0, "final", 0)
        warnings.simplefilter("error", RuntimeWarning)
        try:
            import {module}
        except RuntimeWarning as e:
            print(traceback.extract_tb(e.__traceback__)[-1].name)
        print("{module}" in sys.modules)
        sys.version_info = real
        import {module} as mod
        print(type(mod).__name__, hasattr(mod, "__builtins__"))
    """
    proc = run_python(failing)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines() == [f"init {module}", "False", "module True"]


@pytest.mark.parametrize("module", MODULES)
def test_execution_on_a_second_module_object_is_refused(module):
    short = module.rsplit(".", 1)[1]
    code = f"""
        import _imp, importlib.util
        spec = importlib.util.find_spec("{module}")
        first = _imp.create_dynamic(spec)
        second = _imp.create_dynamic(spec)
        print(first is second)
        _imp.exec_dynamic(first)
        _imp.exec_dynamic(first)  # again on the same object: nothing to do
        try:
            _imp.exec_dynamic(second)
        except RuntimeError as e:
            print(e)
        print(_imp.create_dynamic(spec) is first)
    """
    proc = run_python(code)
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines() == [
        "False",
        f"Module '{short}' has already been imported. Re-initialisation is not supported.",
        "True",
    ]


def test_each_module_has_its_own_function_type():
    # The modules share no code or data at run time.
    from c_vernifier import cue_align, cue_rewrite

    assert type(cue_rewrite.overwrite_subs) is not type(cue_align.find_intersections)
    assert type(cue_rewrite.overwrite_subs).__name__ == type(cue_align.find_intersections).__name__
