#include "exprlang/program.h"

ExprFunction::ExprFunction(const char* text) : source_(text != nullptr ? text : "") {}

ExprFunction::ExprFunction(const ExprFunction& other) : source_(other.source_) {}

ExprFunction& ExprFunction::operator=(const ExprFunction& other) {
    if (this == &other) return *this;
    ownedEnvironment_.reset();
    environment_ = nullptr;
    ownsEnvironment_ = true;
    source_ = other.source_;
    ClearState();
    return *this;
}

ExprFunction::~ExprFunction() = default;

void ExprFunction::ClearState() {
    parser_.Reset();
    compiler_.Reset();
}

void ExprFunction::SetSource(const char* text) {
    source_ = text != nullptr ? text : "";
    ClearState();
}

void ExprFunction::SetEnvironment(ExprEnvironment* environment) {
    ownedEnvironment_.reset();
    ownsEnvironment_ = false;
    environment_ = environment;
    ClearState();
}

ExprEnvironment* ExprFunction::GetEnvironment() {
    if (environment_ == nullptr) {
        ownedEnvironment_ = std::make_unique<ExprEnvironment>();
        environment_ = ownedEnvironment_.get();
        ownsEnvironment_ = true;
    }
    return environment_;
}

bool ExprFunction::Parse() {
    ExprEnvironment* environment = GetEnvironment();
    DeclareSymbols();
    return parser_.Parse(environment, source_, tokens_);
}

bool ExprFunction::Compile() {
    if (!IsParsed() && !Parse()) {
        compiler_.SetFailure(parser_.Error());
        return false;
    }
    boundRevision_ = environment_->FunctionRevision();
    if (!compiler_.Compile(environment_, tokens_, instructions_)) return false;
    code_.Build(instructions_);
    return true;
}

double ExprFunction::CompileAndEvaluate() {
    if (!Compile()) {
        machine_.SetFailure(compiler_.Error());
        return 0.0;
    }
    return machine_.Run(this, code_);
}
